# Installs the build tree into a scratch folder (DESTDIR) and checks that every file of the
# desktop program is in its place and that the menu entry is valid.
#   cmake -DBUILD_DIR=... -DSTAGE=... -P CheckInstall.cmake
file(REMOVE_RECURSE ${STAGE})
set(ENV{DESTDIR} ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(root ${STAGE}/usr)
foreach(f bin/tevra bin/tevra-cli
          share/tevra/help/tevra.qhc share/tevra/help/tevra.qch
          share/applications/tevra.desktop share/mime/packages/tevra.xml
          share/icons/hicolor/scalable/apps/tevra.svg
          share/icons/hicolor/48x48/apps/tevra.png share/icons/hicolor/256x256/apps/tevra.png)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
foreach(program tevra tevra-cli)
  if(NOT IS_SYMLINK ${root}/bin/${program})
    file(READ ${root}/bin/${program} head LIMIT 4 HEX)
    if(NOT head STREQUAL "7f454c46")
      message(FATAL_ERROR "bin/${program} is not an executable")
    endif()
  endif()
endforeach()

# The icons are the sizes their folders say.
foreach(size 48 256)
  file(READ ${root}/share/icons/hicolor/${size}x${size}/apps/tevra.png png OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${png}" 0 8 w)
  string(SUBSTRING "${png}" 8 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT w EQUAL size OR NOT h EQUAL size)
    message(FATAL_ERROR "the ${size} pixel icon is ${w} x ${h}")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate REQUIRED)
execute_process(COMMAND ${VALIDATE} ${root}/share/applications/tevra.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate:\n${out}")
endif()

# The installed batch tool runs.
execute_process(COMMAND ${root}/bin/tevra-cli --help RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "usage: tevra-cli")
  message(FATAL_ERROR "the installed tevra-cli does not run: ${rc}")
endif()
# The installed batch tool finds its picture module.
execute_process(COMMAND ${root}/bin/tevra-cli plot scores ${EXAMPLE} ${STAGE}/scores.png
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${STAGE}/scores.png)
  message(FATAL_ERROR "the installed tevra-cli cannot plot: ${rc} ${err}")
endif()
file(REMOVE_RECURSE ${STAGE})
