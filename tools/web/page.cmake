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
  # SHELL: CMake folds repeated options into one, which left the second file without its --embed-file.
  "SHELL:--embed-file ${font}@${font}"
  "SHELL:--embed-file ${inter}@${inter}"
  -lidbfs.js -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  "-sEXPORTED_FUNCTIONS=['_main','_vantoro_start_script','_vantoro_stats','_vantoro_upload_done','_vantoro_analytics_flush','_vantoro_back','_vantoro_set_hidden','_vantoro_pause_mission','_vantoro_screen_rect']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']")
set_property(TARGET vantoro APPEND PROPERTY LINK_DEPENDS ${VANTORO_ROOT}/tools/web/shell.html)
# The scripts the browser test plays, served beside the page.
file(GLOB web_scripts CONFIGURE_DEPENDS ${VANTORO_ROOT}/tools/web/scripts/*.txt)
# The launcher icons, drawn by the content tools (again only when the tool changes).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(icons_stamp ${VANTORO_SITE_DIR}/icons/icon-512.png)
add_custom_command(OUTPUT ${icons_stamp}
  COMMAND Python3::Interpreter ${VANTORO_ROOT}/tools/content/make_icons.py ${VANTORO_SITE_DIR}/icons
  DEPENDS ${VANTORO_ROOT}/tools/content/make_icons.py VERBATIM)
add_custom_target(vantoro_web_icons DEPENDS ${icons_stamp})
add_dependencies(vantoro vantoro_web_icons)
# Then, after every build, the scripts, the manifest and the offline copy's worker,
# versioned by what this build serves (cheap: no link for a change of these).
add_custom_target(vantoro_web_site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTORO_SITE_DIR}/scripts
  COMMAND ${CMAKE_COMMAND} -E copy ${web_scripts} ${VANTORO_SITE_DIR}/scripts/
  COMMAND Python3::Interpreter ${VANTORO_ROOT}/tools/web/make_site.py ${VANTORO_SITE_DIR}
          ${VANTORO_ROOT}/tools/web/sw.js
  VERBATIM)
add_dependencies(vantoro_web_site vantoro)
