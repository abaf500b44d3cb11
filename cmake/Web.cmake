# The browser build (emscripten): the game as build-web/game.js + game.wasm +
# game.data, the assets packed from a desktop build's content (the content
# tools run natively: VELMORA_WEB_ASSETS names their assets folder), and the
# same program for node (velmora_node.js), which reads the real file system so
# that a headless run can be set beside the desktop's.
set(VELMORA_WEB_ASSETS "" CACHE PATH "The assets folder a desktop build made")
set(WEB_COMMON_LINK -sALLOW_MEMORY_GROWTH=1)

target_link_options(velmora PRIVATE ${WEB_COMMON_LINK} -sENVIRONMENT=web -lidbfs.js -sFORCE_FILESYSTEM=1
                    --pre-js ${PROJECT_SOURCE_DIR}/web/pre.js
                    "--preload-file=${VELMORA_WEB_ASSETS}@/assets")
set_target_properties(velmora PROPERTIES OUTPUT_NAME game SUFFIX ".js"
                      LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)

add_executable(velmora_node app/main.cpp)
target_link_libraries(velmora_node PRIVATE velmora_app)
target_link_options(velmora_node PRIVATE ${WEB_COMMON_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    --pre-js ${PROJECT_SOURCE_DIR}/web/node_pre.js
                    # old emscripten fetches the wasm with node 18+'s fetch, which takes no file path
                    -sWASM_ASYNC_COMPILATION=0)
set_target_properties(velmora_node PROPERTIES SUFFIX ".js")
