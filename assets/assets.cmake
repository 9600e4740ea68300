# The asset pack: glimmer_bake turns assets/ into ${CMAKE_BINARY_DIR}/assets (PNG, OGG, fonts, manifest).
find_package(PNG REQUIRED)
# The pack's pictures are lossless WebP (SDL_image reads them).
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)

file(GLOB bake_core_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/bake/lib/*.cpp)
add_library(glimmer_bake_core STATIC ${bake_core_srcs})
target_include_directories(glimmer_bake_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/bake)
target_link_libraries(glimmer_bake_core PUBLIC PkgConfig::RSVG PkgConfig::CAIRO PNG::PNG PkgConfig::WEBP
  nlohmann_json::nlohmann_json Threads::Threads)
target_link_libraries(glimmer_bake PRIVATE glimmer_bake_core)
# Every build bakes: keep the raster loops fast in debug and sanitizer builds too.
target_compile_options(glimmer_bake_core PRIVATE -O2)

# Every source the pack is made from; Twemoji is pinned by the lock file.
file(GLOB_RECURSE asset_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/symbols/*.json
  ${CMAKE_SOURCE_DIR}/assets/art/*
  ${CMAKE_SOURCE_DIR}/assets/sounds/*)
list(APPEND asset_sources ${CMAKE_SOURCE_DIR}/assets/fonts.json ${CMAKE_SOURCE_DIR}/assets/package-lock.json)
set(asset_pack ${CMAKE_BINARY_DIR}/assets)

add_custom_command(
  OUTPUT ${asset_pack}/manifest.json
  COMMAND glimmer_bake --source ${CMAKE_SOURCE_DIR}/assets --out ${asset_pack}
  DEPENDS glimmer_bake ${asset_sources}
  COMMENT "Baking the asset pack"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${asset_pack}/manifest.json)

if(TARGET glimmerdell)
  add_dependencies(glimmerdell assets)
endif()

# The baker's tests need its code; their target is made after this file is read.
function(glimmer_link_bake_tests)
  if(TARGET bake_tests)
    target_link_libraries(bake_tests PRIVATE glimmer_bake_core)
    target_compile_definitions(bake_tests PRIVATE GLIMMER_BAKE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      GLIMMER_BAKE_PACK_DIR="${CMAKE_BINARY_DIR}/assets")
    add_dependencies(bake_tests assets)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL glimmer_link_bake_tests)

# The generators' outputs are committed: each one's --check fails when its committed files are not
# what its tables make, and the dot and jigsaw checks test the committed pictures against the games.
function(glimmer_asset_script_tests)
  if(NOT GLIMMER_TESTS)
    return()
  endif()
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    # The speech check skips itself (77) where the recogniser is not installed.
    add_test(NAME assets.speech COMMAND ${Python3_EXECUTABLE}
      ${CMAKE_SOURCE_DIR}/assets/scripts/speech_check.py)
    set_tests_properties(assets.speech PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  find_program(RSVG_CONVERT rsvg-convert)
  if(NOT Python3_Interpreter_FOUND OR NOT RSVG_CONVERT)
    message(STATUS "Asset script tests skipped: they need python3 and rsvg-convert")
    return()
  endif()
  set(scripts ${CMAKE_SOURCE_DIR}/assets/scripts)
  foreach(gen dressup ui_art numbers_gen puzzle_gen catalogue_symbols)
    add_test(NAME assets.${gen} COMMAND ${Python3_EXECUTABLE} ${scripts}/${gen}.py --check
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  endforeach()
  add_test(NAME assets.numbers_puzzle COMMAND ${Python3_EXECUTABLE} -m unittest numbers_puzzle_test
    WORKING_DIRECTORY ${scripts})
  # Half a minute: started among the first rather than last.
  set_tests_properties(assets.numbers_puzzle PROPERTIES COST 30)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL glimmer_asset_script_tests)
