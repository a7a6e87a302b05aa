# The browser build's program: the page (index.html), its script and module (runner.js, runner.wasm) and the
# content packed beside them (runner.data), all in the build folder. Included by the top-level CMakeLists.txt
# when the toolchain is emscripten's (scripts/web configures it).

set(RUNNER_WEB_DIR ${CMAKE_SOURCE_DIR}/apps/web)
add_executable(runner ${RUNNER_WEB_DIR}/main.cpp ${CMAKE_SOURCE_DIR}/apps/runner/AutoplayRun.cpp
               ${CMAKE_SOURCE_DIR}/apps/runner/RunnerOptions.cpp)
runner_target_flags(runner)
target_link_libraries(runner PRIVATE ${RUNNER_LIBS})
# The page's folder: build/web when scripts/web builds it.
set(RUNNER_WEB_OUT ${CMAKE_BINARY_DIR}/page CACHE PATH "Folder the page, its script, module and content go to")
set_target_properties(runner PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${RUNNER_WEB_OUT})

# The content the game loads by path, at /Resources in the page's file system. Generated fonts are copied in at
# configure time; nothing else of the source tree goes in. The sounds are not in it: they travel in a package of
# their own (sounds.data, its file list in sounds.json) that the page fetches after its first frame, so what the
# first screen needs arrives sooner.
set(RUNNER_WEB_CONTENT ${CMAKE_SOURCE_DIR}/Src/Resources)
file(GLOB_RECURSE RUNNER_WEB_CONTENT_FILES CONFIGURE_DEPENDS ${RUNNER_WEB_CONTENT}/*)
set(RUNNER_WEB_SOUNDS ${RUNNER_WEB_CONTENT}/Sounds)
file(GLOB_RECURSE RUNNER_WEB_SOUND_FILES CONFIGURE_DEPENDS ${RUNNER_WEB_SOUNDS}/*)

target_link_options(runner PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sFETCH=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -lopenal
    "-sEXPORTED_FUNCTIONS=_main,_runner_state,_runner_content_arrived"
    "-sEXPORTED_RUNTIME_METHODS=UTF8ToString,ccall"
    --pre-js ${RUNNER_WEB_DIR}/page.js
    --preload-file ${RUNNER_WEB_CONTENT}@/Resources
    # SHELL: keeps the repeated option (CMake folds repeated link options into one).
    "SHELL:--exclude-file \"*.damaged-*\""
    "SHELL:--exclude-file \"${RUNNER_WEB_SOUNDS}\"")
set_property(TARGET runner APPEND PROPERTY LINK_DEPENDS ${RUNNER_WEB_DIR}/page.js ${RUNNER_WEB_CONTENT_FILES})

# The page itself, next to the module.
add_custom_command(TARGET runner POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${RUNNER_WEB_DIR}/index.html $<TARGET_FILE_DIR:runner>/index.html)

# The late package: the toolchain's packager writes the data and a file list (its loader script is not used; the
# page's own loader in page.js writes the files and tells the game).
find_program(RUNNER_FILE_PACKAGER file_packager.py HINTS ${EMSCRIPTEN_ROOT_PATH}/tools NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT ${RUNNER_WEB_OUT}/sounds.data ${RUNNER_WEB_OUT}/sounds.json
    COMMAND ${RUNNER_FILE_PACKAGER} ${RUNNER_WEB_OUT}/sounds.data --preload ${RUNNER_WEB_SOUNDS}@/Resources/Sounds
            --exclude "*.damaged-*" --separate-metadata --js-output=${CMAKE_BINARY_DIR}/sounds-loader.js
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/sounds-loader.js.metadata ${RUNNER_WEB_OUT}/sounds.json
    DEPENDS ${RUNNER_WEB_SOUND_FILES}
    COMMENT "Packing the sounds for the page"
    VERBATIM)
add_custom_target(runner_sounds ALL DEPENDS ${RUNNER_WEB_OUT}/sounds.data ${RUNNER_WEB_OUT}/sounds.json)
