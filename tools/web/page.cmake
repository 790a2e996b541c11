# The page: index.html (tools/web/shell.html), index.js and index.wasm in the
# build folder's site/ (what tools/web.sh serves), with Inter and DejaVu Sans
# inside at the paths the presenter reads them from.
set(VANTORO_SITE_DIR ${CMAKE_CURRENT_BINARY_DIR}/site)
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(inter /usr/share/fonts/opentype/inter/Inter-Medium.otf)
add_executable(vantoro ${VANTORO_ROOT}/app/main_web.cpp)
target_link_libraries(vantoro PRIVATE vantoro_app)
set_target_properties(vantoro PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${VANTORO_SITE_DIR})
target_link_options(vantoro PRIVATE
  --shell-file ${VANTORO_ROOT}/tools/web/shell.html
  --embed-file ${font}@${font}
  --embed-file ${inter}@${inter}
  -lidbfs.js -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  "-sEXPORTED_FUNCTIONS=['_main','_vantoro_start_script','_vantoro_stats','_vantoro_upload_done','_vantoro_analytics_flush']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']")
set_property(TARGET vantoro APPEND PROPERTY LINK_DEPENDS ${VANTORO_ROOT}/tools/web/shell.html)
# The scripts the browser test plays, served beside the page.
file(GLOB web_scripts CONFIGURE_DEPENDS ${VANTORO_ROOT}/tools/web/scripts/*.txt)
add_custom_command(TARGET vantoro POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTORO_SITE_DIR}/scripts
  COMMAND ${CMAKE_COMMAND} -E copy ${web_scripts} ${VANTORO_SITE_DIR}/scripts/
  VERBATIM)
