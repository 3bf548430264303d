# Installs the build into a temporary prefix and checks what a desktop needs to start the
# program: the executable, a launcher that names it and its icon, and the icon itself.
#   cmake -DBUILD_DIR=<build> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE code OUTPUT_VARIABLE log ERROR_VARIABLE log)

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

if(NOT code EQUAL 0)
  problem("cmake --install failed:\n${log}")
endif()

set(program ${prefix}/bin/quillmere)
set(id io.github.quillmere.Quillmere)
set(launcher ${prefix}/share/applications/${id}.desktop)
set(icon ${prefix}/share/icons/hicolor/scalable/apps/${id}.svg)
set(files ${program} ${launcher} ${icon} ${prefix}/share/metainfo/${id}.metainfo.xml)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND files ${prefix}/share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
foreach(file IN LISTS files)
  if(NOT EXISTS ${file})
    problem("missing: ${file}")
  endif()
endforeach()

if(EXISTS ${program})
  execute_process(COMMAND test -x ${program} RESULT_VARIABLE notExecutable)
  if(notExecutable)
    problem("not executable: ${program}")
  endif()
endif()

# The engine is a module of the program's own, loaded after the window is drawn: the program
# itself links none of WebKit.
file(GLOB_RECURSE engine ${prefix}/lib*/quillmere/quillmere-engine.so)
if(NOT engine)
  problem("missing: ${prefix}/lib/quillmere/quillmere-engine.so")
endif()
if(EXISTS ${program})
  execute_process(COMMAND readelf -d ${program} OUTPUT_VARIABLE dynamic)
  if(dynamic MATCHES "webkit|javascriptcore")
    problem("the program links the engine itself:\n${dynamic}")
  endif()
endif()

if(EXISTS ${launcher})
  file(STRINGS ${launcher} entries)
  foreach(expected IN ITEMS "Type=Application" "Name=Quillmere" "Exec=quillmere %U"
                            "Icon=${id}")
    if(NOT expected IN_LIST entries)
      problem("the launcher lacks \"${expected}\"")
    endif()
  endforeach()
  find_program(VALIDATE desktop-file-validate)
  if(VALIDATE)
    execute_process(COMMAND ${VALIDATE} ${launcher} RESULT_VARIABLE invalid
                    OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(invalid OR report MATCHES "(error|warning):")
      problem("desktop-file-validate:\n${report}")
    endif()
  else()
    message(STATUS "desktop-file-validate not found; the launcher was not validated")
  endif()
endif()

# Icon themes scale a scalable icon into a square.
if(EXISTS ${icon})
  file(READ ${icon} svg LIMIT 400)
  if(NOT svg MATCHES "<svg[^>]* width=\"([0-9]+)\"[^>]* height=\"([0-9]+)\"")
    problem("the icon gives no width and height")
  elseif(NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2)
    problem("the icon is not square: ${CMAKE_MATCH_1}x${CMAKE_MATCH_2}")
  endif()
endif()

file(REMOVE_RECURSE ${prefix})
if(problems)
  message(FATAL_ERROR "installation into a temporary prefix:\n${problems}")
endif()
