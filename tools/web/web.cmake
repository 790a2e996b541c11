# The browser build's libraries. Emscripten has no Debian libraries to link, so
# the compiled ones are built here from Debian's source packages (tools/deps.sh
# --web fetches them into VANTORO_WEB_SRC; tools/web.sh makes SQLite's single
# file into VANTORO_WEB_SQLITE) and the header-only ones are read from
# VANTORO_WEB_INCLUDE, a folder of links to their Debian headers. Each gets the
# target name the native build finds, so the layers link the same way.

# The game throws and catches (content, scripts, remote values): with the
# browser's own exception instructions (-fwasm-exceptions; Debian's emscripten
# ships its C++ library built for them as the "-except" variant), not the
# JavaScript-based ones, which route every call that may unwind through
# JavaScript. Every library and the game are optimised together at link time
# (-O3, LTO); VANTORO_WEB_LTO=OFF links faster while working on the page.
option(VANTORO_WEB_LTO "optimise the page's whole program at link time" ON)
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -O3)
if(VANTORO_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()

foreach(var VANTORO_WEB_SRC VANTORO_WEB_SQLITE VANTORO_WEB_INCLUDE)
  if(NOT ${var})
    message(FATAL_ERROR "the browser build needs ${var} (run tools/web.sh)")
  endif()
endforeach()
file(GLOB bullet_dir LIST_DIRECTORIES true ${VANTORO_WEB_SRC}/bullet-[0-9]*)
file(GLOB imgui_dir LIST_DIRECTORIES true ${VANTORO_WEB_SRC}/imgui-[0-9]*)
if(NOT bullet_dir OR NOT imgui_dir)
  message(FATAL_ERROR "no Bullet or Dear ImGui sources in ${VANTORO_WEB_SRC} (tools/deps.sh --web fetches them)")
endif()
list(GET bullet_dir 0 bullet_dir)
list(GET imgui_dir 0 imgui_dir)

# Third-party code is not ours to warn about.
add_library(vantoro_web_sqlite STATIC ${VANTORO_WEB_SQLITE}/sqlite3.c)
target_include_directories(vantoro_web_sqlite SYSTEM PUBLIC ${VANTORO_WEB_SQLITE})
# One thread, no extensions to load; WAL runs in exclusive locking (no shared memory in the browser).
target_compile_definitions(vantoro_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                           SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_DEFAULT_MEMSTATUS=0)
target_compile_options(vantoro_web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS vantoro_web_sqlite)

add_library(vantoro_web_threads INTERFACE)
add_library(Threads::Threads ALIAS vantoro_web_threads)

add_library(vantoro_web_bullet STATIC
  ${bullet_dir}/src/btLinearMathAll.cpp
  ${bullet_dir}/src/btBulletCollisionAll.cpp
  ${bullet_dir}/src/btBulletDynamicsAll.cpp)
target_include_directories(vantoro_web_bullet SYSTEM PUBLIC ${bullet_dir}/src)
target_compile_options(vantoro_web_bullet PRIVATE -w)
set(BULLET_INCLUDE_DIRS ${bullet_dir}/src)
set(BULLET_LIBRARIES vantoro_web_bullet)

add_library(vantoro_web_headers INTERFACE)
target_include_directories(vantoro_web_headers SYSTEM INTERFACE ${VANTORO_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS vantoro_web_headers)
add_library(CLI11::CLI11 ALIAS vantoro_web_headers)
# Requests go through the browser's fetch.
add_library(vantoro_web_fetch INTERFACE)
target_link_options(vantoro_web_fetch INTERFACE -sFETCH=1)
add_library(CURL::libcurl ALIAS vantoro_web_fetch)

# PNGs through libspng, which inflates with zlib: both from their Debian sources.
file(GLOB spng_dir LIST_DIRECTORIES true ${VANTORO_WEB_SRC}/libspng-[0-9]*)
file(GLOB zlib_dir LIST_DIRECTORIES true ${VANTORO_WEB_SRC}/zlib-[0-9]*)
if(NOT spng_dir OR NOT zlib_dir)
  message(FATAL_ERROR "no libspng or zlib sources in ${VANTORO_WEB_SRC} (tools/deps.sh --web fetches them)")
endif()
list(GET spng_dir 0 spng_dir)
list(GET zlib_dir 0 zlib_dir)
enable_language(C)
add_library(vantoro_web_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c
  ${zlib_dir}/inftrees.c ${zlib_dir}/trees.c ${zlib_dir}/zutil.c)
target_include_directories(vantoro_web_zlib SYSTEM PUBLIC ${zlib_dir})
target_compile_options(vantoro_web_zlib PRIVATE -w)
add_library(vantoro_web_spng STATIC ${spng_dir}/spng/spng.c)
target_include_directories(vantoro_web_spng SYSTEM PUBLIC ${spng_dir}/spng)
target_compile_definitions(vantoro_web_spng PUBLIC SPNG_STATIC)
target_link_libraries(vantoro_web_spng PUBLIC vantoro_web_zlib)
target_compile_options(vantoro_web_spng PRIVATE -w)
add_library(PkgConfig::SPNG ALIAS vantoro_web_spng)

# Debian's libstb.so holds stb's implementations; here one file compiles them.
set(stb_impl ${CMAKE_CURRENT_BINARY_DIR}/generated/stb_impl.c)
file(WRITE ${stb_impl} "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n"
                       "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n"
                       "#include <stb/stb_vorbis.h>\n")
enable_language(C)
add_library(vantoro_web_stb STATIC ${stb_impl})
target_include_directories(vantoro_web_stb SYSTEM PUBLIC ${VANTORO_WEB_INCLUDE})
target_compile_options(vantoro_web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS vantoro_web_stb)

# present/: WebGL 2 through emscripten's GLES 3 headers and GLFW emulation
# (both part of emscripten itself, nothing downloaded), Dear ImGui's core and
# its std::string helpers (Debian's libimgui-dev has both).
add_library(vantoro_web_present STATIC
  ${imgui_dir}/imgui.cpp ${imgui_dir}/imgui_draw.cpp ${imgui_dir}/imgui_tables.cpp ${imgui_dir}/imgui_widgets.cpp
  ${imgui_dir}/misc/cpp/imgui_stdlib.cpp)
target_include_directories(vantoro_web_present SYSTEM PUBLIC ${imgui_dir} ${imgui_dir}/misc/cpp)
target_compile_options(vantoro_web_present PRIVATE -w)
target_link_options(vantoro_web_present INTERFACE -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal)
add_library(PkgConfig::PRESENT_DEPS ALIAS vantoro_web_present)

# C++20 names its C++ library keeps elsewhere (tools/web/compat).
include_directories(BEFORE SYSTEM ${VANTORO_ROOT}/tools/web/compat)

