# Every tests/e2e/*.script (and the driver's own scripts) is a CTest test that runs the real
# program headless: `glimmerdell --headless --script FILE`. A line "# args: ..." in a script
# adds arguments. Each run gets its own folders, so no test sees the user's stores or another
# test's files.
if(TARGET glimmerdell)
  file(GLOB e2e_scripts CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/e2e/*.script
    ${CMAKE_SOURCE_DIR}/tests/driver/scripts/*.script)
  foreach(script ${e2e_scripts})
    get_filename_component(name ${script} NAME_WE)
    get_filename_component(folder ${script} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    set(work ${CMAKE_BINARY_DIR}/e2e/${folder}-${name})
    file(MAKE_DIRECTORY ${work}/data ${work}/documents ${work}/config)
    file(STRINGS ${script} arg_lines REGEX "^# args:")
    set(extra)
    foreach(line ${arg_lines})
      string(REGEX REPLACE "^# args:[ \t]*" "" line "${line}")
      separate_arguments(line_args UNIX_COMMAND "${line}")
      list(APPEND extra ${line_args})
    endforeach()
    add_test(NAME e2e.${folder}.${name}
      COMMAND glimmerdell --headless --script ${script} --trace ${work}/trace.jsonl
              --data-dir ${work}/data --documents-dir ${work}/documents ${extra}
      WORKING_DIRECTORY ${work})
    # Every run starts as a first launch: the folders are emptied before it.
    add_test(NAME e2e.${folder}.${name}.fresh
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}/data ${work}/documents ${work}/config)
    set_tests_properties(e2e.${folder}.${name}.fresh PROPERTIES FIXTURES_SETUP e2e-${folder}-${name})
    set_tests_properties(e2e.${folder}.${name} PROPERTIES
      ENVIRONMENT "SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${work}/config;GLIMMER_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      FIXTURES_REQUIRED e2e-${folder}-${name}
      TIMEOUT 300)
  endforeach()
endif()
