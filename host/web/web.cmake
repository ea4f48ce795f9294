# The programs built with emscripten for a web page (`make web`, docs/web.md). The same
# sources as the native programs, on the web back-end (host/web) instead of sdl, tty and
# headless. Needs:
#   KOLBRIN_WEB_LIBS        where scripts/web/libs.sh left the C libraries built with emcc
#   KOLBRIN_NATIVE_BUILD    the native build folder, whose build made the font tables
include_directories(${CMAKE_SOURCE_DIR})
include_directories(SYSTEM ${KOLBRIN_WEB_LIBS}/include)
# The native build (g++) is the one that holds the code to warnings as errors; clang's own
# extra findings stay warnings here, so they never stop the page from being built.
add_compile_options(-Wno-error)
# Exceptions end a run (pc::RunEnded) from deep inside the programs.
add_compile_options(-fexceptions)

set(generated ${KOLBRIN_NATIVE_BUILD}/generated)
foreach(table rom_fonts_data stroke_fonts_data)
  if(NOT EXISTS ${generated}/${table}.cpp)
    message(FATAL_ERROR "${generated}/${table}.cpp is missing: build the native programs first")
  endif()
endforeach()

function(sources_of out)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

sources_of(machine_sources machine)
add_library(machine STATIC ${machine_sources} ${generated}/rom_fonts_data.cpp)
target_link_libraries(machine PUBLIC ${KOLBRIN_WEB_LIBS}/lib/libvterm.a
  ${KOLBRIN_WEB_LIBS}/lib/libarchive.a ${KOLBRIN_WEB_LIBS}/lib/libz.a)

sources_of(runtime_sources runtime)
add_library(runtime STATIC ${runtime_sources})
target_link_libraries(runtime PUBLIC machine)

sources_of(svgakit_sources kits/svga)
add_library(svgakit STATIC ${svgakit_sources})
target_link_libraries(svgakit PUBLIC runtime ${KOLBRIN_WEB_LIBS}/lib/libgif.a
  ${KOLBRIN_WEB_LIBS}/lib/libpng.a ${KOLBRIN_WEB_LIBS}/lib/libturbojpeg.a
  ${KOLBRIN_WEB_LIBS}/lib/libimagequant.a ${KOLBRIN_WEB_LIBS}/lib/libz.a)
sources_of(bgi_sources kits/bgi)
add_library(bgi STATIC ${bgi_sources} ${generated}/stroke_fonts_data.cpp)
target_link_libraries(bgi PUBLIC runtime)

# The host: options, scripts, the shared run, and the web back-end in place of the others.
set(host_sources options.cpp profile_options.cpp script.cpp run_control.cpp program_run.cpp
  host_paths.cpp headless.cpp)
list(TRANSFORM host_sources PREPEND ${CMAKE_SOURCE_DIR}/host/)
sources_of(web_sources host/web)
add_library(host STATIC ${host_sources} ${web_sources})
target_link_libraries(host PUBLIC runtime machine)

sources_of(demolib_sources demos/lib)
add_library(demolib STATIC ${demolib_sources})
target_link_libraries(demolib PUBLIC runtime)

sources_of(kolbrin_sources startup store decode textview browser swap graphics extras data)
list(FILTER kolbrin_sources EXCLUDE REGEX ".*/startup/main\\.cpp$")
add_library(kolbrinlib STATIC ${kolbrin_sources})
target_link_libraries(kolbrinlib PUBLIC svgakit bgi runtime machine)

# Each program is a .js and a .wasm; the page (host/web/page) starts the one it is asked
# for. Asyncify lets a program's waits give the page its turn; the page starts main itself
# once drive C: is filled.
set(web_link_options -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  -sMODULARIZE=1 "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
  "-sASYNCIFY_IMPORTS=['page_wait_frame','page_yield']")
function(web_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE host)
  target_link_options(${name} PRIVATE ${web_link_options} -sEXPORT_NAME=start_${name})
  set_target_properties(${name} PROPERTIES SUFFIX ".js")
endfunction()

sources_of(blaze_sources demos/blaze)
web_program(blaze ${blaze_sources})
target_link_libraries(blaze PRIVATE demolib)
sources_of(vortex_sources demos/vortex)
web_program(vortex ${vortex_sources})
target_link_libraries(vortex PRIVATE demolib)
web_program(kolbrin ${CMAKE_SOURCE_DIR}/startup/main.cpp)
target_link_libraries(kolbrin PRIVATE kolbrinlib)
