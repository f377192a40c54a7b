# Builds the UI with Vite and compiles the result into the executable as Qt
# resources under ":/ui", so no loose files are needed at run time.
set(UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
set(UI_QRC ${CMAKE_BINARY_DIR}/ui_bundle.qrc)
set(QUILLET_UI_BUNDLE_CPP ${CMAKE_BINARY_DIR}/qrc_ui_bundle.cpp)

file(GLOB_RECURSE UI_SOURCES CONFIGURE_DEPENDS
  ${UI_DIR}/src/*.ts ${UI_DIR}/src/*.tsx ${UI_DIR}/src/*.css ${UI_DIR}/public/*)
# The version comes from CMakeLists.txt (ui/projectVersion.ts).
set(UI_INPUTS ${UI_SOURCES} ${UI_DIR}/index.html ${UI_DIR}/vite.config.ts ${UI_DIR}/projectVersion.ts
  ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/package-lock.json)

add_custom_command(
  OUTPUT ${QUILLET_UI_BUNDLE_CPP}
  COMMAND npx vite build --config ${UI_DIR}/vite.config.ts --outDir ${UI_DIST} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -DDIST=${UI_DIST} -DQRC=${UI_QRC} -P ${CMAKE_SOURCE_DIR}/cmake/write_qrc.cmake
  COMMAND Qt6::rcc --name ui_bundle --output ${QUILLET_UI_BUNDLE_CPP} ${UI_QRC}
  DEPENDS ${UI_INPUTS} ${CMAKE_SOURCE_DIR}/cmake/write_qrc.cmake
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Building the UI bundle"
  VERBATIM)
