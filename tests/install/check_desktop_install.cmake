# Installs the desktop and receiver components of BUILD_DIR under SCRATCH (as a package would,
# through DESTDIR) and runs the installed simulator there: it must find its host library, its
# module and the installed profiles without the build folder.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DPREFIX=... -DBINDIR=bin -DLIBDIR=lib -DPLUGIN_DIR=...
#         -DDATADIR=share -DDOCDIR=share/doc/vevovuvado -P check_desktop_install.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${SCRATCH}")
set(root "${SCRATCH}/root")
foreach(component desktop receiver)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${root}
            ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component ${component}
    RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "installing the ${component} component failed")
  endif()
endforeach()

cmake_path(ABSOLUTE_PATH PLUGIN_DIR BASE_DIRECTORY "${PREFIX}" OUTPUT_VARIABLE plugin_dir)
set(installed "${root}${PREFIX}")
set(problems)
foreach(file "${BINDIR}/vevovuvado-desktop" "${LIBDIR}/libvevovuvado_host.so"
             "${DATADIR}/vevovuvado/profiles/terrestrial.json" "${DOCDIR}/README.md"
             "${DOCDIR}/LICENSE" "${DOCDIR}/CHANGELOG.md")
  if(NOT EXISTS "${installed}/${file}")
    list(APPEND problems "${file} is not installed")
  endif()
endforeach()
# The program's former name still starts it.
if(NOT IS_SYMLINK "${installed}/${BINDIR}/vevovuvado-sim")
  list(APPEND problems "${BINDIR}/vevovuvado-sim is not installed as a link to the program")
else()
  execute_process(COMMAND "${installed}/${BINDIR}/vevovuvado-sim" --version
    RESULT_VARIABLE status OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output MATCHES "^vevovuvado-desktop ")
    list(APPEND problems "vevovuvado-sim --version did not start the program (${status}): ${output}")
  endif()
endif()
if(NOT EXISTS "${root}${plugin_dir}/vevovuvado.so")
  list(APPEND problems "the module is not in the plug-in folder ${plugin_dir}")
endif()

# Installed, the program has no build-folder paths left: its library path is relative to its
# folder, and outside the build folder it loads the module from the plug-in folder.
file(MAKE_DIRECTORY "${SCRATCH}/out")
execute_process(
  COMMAND "${installed}/${BINDIR}/vevovuvado-desktop" --headless --out "${SCRATCH}/out"
          --profile "${installed}/${DATADIR}/vevovuvado/profiles/terrestrial.json"
  WORKING_DIRECTORY "${SCRATCH}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  list(APPEND problems "the installed simulator failed (${status}): ${errors}")
elseif(NOT EXISTS "${SCRATCH}/out/finder.png")
  list(APPEND problems "the installed simulator wrote no finder.png: ${output}")
endif()

# Installed, --pointing reads the magnetic model from the program's data folder.
if(NOT EXISTS "${installed}/${DATADIR}/vevovuvado/magnetic/wmm2025.wmm.cof")
  list(APPEND problems "the magnetic model is not installed")
endif()
execute_process(
  COMMAND "${installed}/${BINDIR}/vevovuvado-desktop" --pointing --json --site 52.52,13.405
          --satellite 19.2E
  WORKING_DIRECTORY "${SCRATCH}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR output MATCHES "could not be read" OR NOT output MATCHES "azimuthTrue")
  list(APPEND problems "the installed --pointing failed or found no magnetic model (${status}): ${errors}${output}")
endif()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "the desktop install:\n  ${report}")
endif()
