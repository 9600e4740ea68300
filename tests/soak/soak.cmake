# The window memory run: glimmerdell in a real window under Xvfb, screen after screen. CI runs
# two minutes; GLIMMER_SOAK_MINUTES=10 in the environment makes it the long run.
if(TARGET glimmerdell)
  add_test(NAME soak.window_memory
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/window_memory.sh $<TARGET_FILE:glimmerdell> ${CMAKE_BINARY_DIR}/soak/window_memory)
  # Its cost (the seconds it takes) starts it first, beside the others, not last and alone.
  set_tests_properties(soak.window_memory PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 1200 COST 130
    ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/soak/config")
endif()
