# Lists every file of the built UI in a Qt resource file, under the prefix /ui.
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
set(body "<RCC>\n  <qresource prefix=\"/ui\">\n")
foreach(f IN LISTS files)
  string(APPEND body "    <file alias=\"${f}\">${DIST}/${f}</file>\n")
endforeach()
string(APPEND body "  </qresource>\n</RCC>\n")
file(WRITE ${QRC} "${body}")
