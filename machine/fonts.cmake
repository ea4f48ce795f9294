# The ROM fonts come from Debian's console fonts (packages console-data and
# console-setup-linux), turned into code page 437 tables by tools/fontgen at build time.
set(KOLBRIN_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Where the console fonts live")
# Each height takes its glyphs from the first of its fonts that has them (docs/vga.md says
# which fonts fill which gaps). "--except" leaves out codes whose glyph a font's table names
# wrongly: the VGA14 font has an OE ligature for 1/4, a copyright sign for superscript n and a
# raised middle dot; the VGA8 fonts' Greek row holds other symbols.
set(rom_fonts_16 default8x16.psf.gz)
set(rom_fonts_14 FullGreek-VGA14.psf.gz --except AC,FA,FC iso01.f14.psf.gz)
set(rom_fonts_8 FullGreek-VGA8.psf.gz --except E0-EF FullCyrSlav-VGA8.psf.gz --except E0-EF
  iso01.f08.psf.gz iso07.f08.psf.gz)
set(rom_font_sources)
set(rom_font_arguments)
foreach(height 16 14 8)
  list(APPEND rom_font_arguments --${height})
  set(except_next OFF)
  foreach(word ${rom_fonts_${height}})
    if(except_next)
      list(APPEND rom_font_arguments ${word})
      set(except_next OFF)
    elseif(word STREQUAL "--except")
      list(APPEND rom_font_arguments ${word})
      set(except_next ON)
    else()
      list(APPEND rom_font_sources ${KOLBRIN_CONSOLE_FONTS}/${word})
      list(APPEND rom_font_arguments ${KOLBRIN_CONSOLE_FONTS}/${word})
    endif()
  endforeach()
endforeach()
foreach(font ${rom_font_sources})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "ROM font source ${font} is missing: install Debian's console-data and "
      "console-setup-linux packages (scripts/install-deps does), or point "
      "KOLBRIN_CONSOLE_FONTS at a folder holding them.")
  endif()
endforeach()

set(rom_fonts_cpp ${CMAKE_BINARY_DIR}/generated/rom_fonts_data.cpp)
add_custom_command(
  OUTPUT ${rom_fonts_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${rom_fonts_cpp} ${rom_font_arguments}
  DEPENDS fontgen ${rom_font_sources}
  COMMENT "Generating the ROM fonts from the console fonts"
  VERBATIM)
target_sources(machine PRIVATE ${rom_fonts_cpp})
