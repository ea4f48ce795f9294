# Kolbrin: every module of its subsystems in one library (unit tests link it too), and the
# program, whose file gets its CRC stamp appended after each link.
set(kolbrin_dirs startup store decode textview browser swap graphics extras data)
set(kolbrin_sources "")
foreach(dir ${kolbrin_dirs})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND kolbrin_sources ${dir_sources})
endforeach()
list(FILTER kolbrin_sources EXCLUDE REGEX ".*/startup/main\\.cpp$")
if(kolbrin_sources)
  add_library(kolbrinlib STATIC ${kolbrin_sources})
  target_link_libraries(kolbrinlib PUBLIC svgakit bgi runtime machine)
  if(EXISTS ${CMAKE_SOURCE_DIR}/startup/main.cpp)
    kolbrin_program(kolbrin ${CMAKE_SOURCE_DIR}/startup/main.cpp)
    target_link_libraries(kolbrin PRIVATE kolbrinlib)
    if(TARGET crcstamp)
      add_custom_command(TARGET kolbrin POST_BUILD
        COMMAND crcstamp $<TARGET_FILE:kolbrin>
        COMMENT "Stamping kolbrin with its CRC")
    endif()
  endif()
endif()
