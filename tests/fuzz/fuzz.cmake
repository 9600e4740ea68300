# Fuzz targets for every reader of outside input. Each target is one file here defining
# LLVMFuzzerTestOneInput; corpus/<target>/seeds hold real files and known hostile cases, and
# corpus/<target>/regressions every input that ever failed (kept for good, named by what it did).
#
# With GLIMMER_FUZZ (a build of its own, with clang): libFuzzer programs fuzz_<target>, run by
# scripts/fuzz.sh. With the tests: fuzz_replay_<target> feeds every seed and regression to the
# same code as an ordinary test, in every build.
#
#   target       reader                                   libraries
#   store_file   one stored copy of a store               glimmer_services
#   settings     the settings file and --set              glimmer_services
#   manifest     the asset pack's manifest                glimmer_core
#   xml          documents fetched over the network       glimmer_services
#   promo_document  the cross-promotion document, read    glimmer_services and its reader
#   script       the script driver's language             (its parser alone)
set(glimmer_fuzz_dir ${CMAKE_SOURCE_DIR}/tests/fuzz)

function(glimmer_fuzz_target name)
  cmake_parse_arguments(F "" "" "LIBS;SOURCES" ${ARGN})
  if(GLIMMER_FUZZ)
    set(exe fuzz_${name})
    add_executable(${exe} ${glimmer_fuzz_dir}/${name}.cpp ${F_SOURCES})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    set(exe fuzz_replay_${name})
    add_executable(${exe} ${glimmer_fuzz_dir}/${name}.cpp ${glimmer_fuzz_dir}/replay.cpp ${F_SOURCES})
    add_test(NAME fuzz_replay.${name}
             COMMAND ${exe} ${glimmer_fuzz_dir}/corpus/${name}/seeds ${glimmer_fuzz_dir}/corpus/${name}/regressions)
  endif()
  target_include_directories(${exe} PRIVATE ${glimmer_fuzz_dir} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${exe} PRIVATE glimmer_base ${F_LIBS})
endfunction()

glimmer_fuzz_target(store_file LIBS glimmer_services)
glimmer_fuzz_target(settings LIBS glimmer_services)
glimmer_fuzz_target(manifest LIBS glimmer_core)
glimmer_fuzz_target(xml LIBS glimmer_services)
glimmer_fuzz_target(promo_document LIBS glimmer_services SOURCES ${CMAKE_SOURCE_DIR}/src/more_games/PromoDocument.cpp)
glimmer_fuzz_target(script SOURCES ${CMAKE_SOURCE_DIR}/src/platform/sdl/ScriptParse.cpp)
