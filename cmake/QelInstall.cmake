# What `make install` and `cmake --install` put where, and the Debian
# package made of it (make deb, through CPack):
#   bin/qel                        the archiver/builder
#   lib/qel/qelsfx-PLATFORM        the installer modules, named by platform,
#   lib/qel/qelsfx-PLATFORM-lite   each also without the uninstaller
#   share/man/man1, man5           qel(1), qel-installer(1), qel-script(5),
#                                  made from docs/ at build time
#   share/doc/qel                  README, docs/, the examples
#   share/bash-completion          completion of qel's commands and options
#   lib/cmake/Qel                  find_package(Qel) and qel_add_installer()
# The modules of the other platforms come from the trees beside this one
# (build-win32, build-aarch64: make win32, make aarch64); one missing there
# is left out with a warning.
include(CMakePackageConfigHelpers)
set(QEL_INSTALL_RULES ON)

set(QEL_MODULE_INSTALL_DIR lib/qel)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(QEL_HOST_PLATFORM linux-x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(QEL_HOST_PLATFORM linux-aarch64)
else()
  set(QEL_HOST_PLATFORM linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(QEL_WIN32_MODULE ${CMAKE_BINARY_DIR}/../build-win32/bin/qelsfx.exe CACHE FILEPATH
    "The Windows module that the size test and the Wine run check when it exists")
set(QEL_AARCH64_MODULE ${CMAKE_BINARY_DIR}/../build-aarch64/bin/qelsfx CACHE FILEPATH
    "The arm64 Linux module, installed and tested under qemu when it exists")

install(TARGETS qel RUNTIME DESTINATION bin)
install(PROGRAMS $<TARGET_FILE:qelsfx> DESTINATION ${QEL_MODULE_INSTALL_DIR} RENAME qelsfx-${QEL_HOST_PLATFORM})
install(PROGRAMS $<TARGET_FILE:qelsfx_lite> DESTINATION ${QEL_MODULE_INSTALL_DIR}
        RENAME qelsfx-${QEL_HOST_PLATFORM}-lite)
foreach(module "windows|.exe|${QEL_WIN32_MODULE}" "linux-aarch64||${QEL_AARCH64_MODULE}")
  string(REPLACE "|" ";" module "${module}")
  list(GET module 0 platform)
  list(GET module 1 extension)
  list(GET module 2 path)
  get_filename_component(folder ${path} DIRECTORY)
  install(PROGRAMS ${path} DESTINATION ${QEL_MODULE_INSTALL_DIR} RENAME qelsfx-${platform}${extension} OPTIONAL)
  install(PROGRAMS ${folder}/qelsfx-lite${extension} DESTINATION ${QEL_MODULE_INSTALL_DIR}
          RENAME qelsfx-${platform}-lite${extension} OPTIONAL)
  install(CODE "if(NOT EXISTS \"${path}\")
    message(WARNING \"no ${platform} module at ${path}: it is not installed (make all-modules builds it)\")
  endif()")
endforeach()

# The manual pages, from the documents and qel's own --help.
set(man ${CMAKE_BINARY_DIR}/man)
set(md2man ${CMAKE_SOURCE_DIR}/scripts/md2man.py)
set(pages)
function(qel_man_page name section summary)
  set(out ${man}/${name}.${section})
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man}
    COMMAND python3 ${md2man} -o ${out} --name ${name} --section ${section} --summary ${summary}
            --version ${QEL_TOOL_VERSION} ${ARGN}
    COMMAND gzip -9nf ${out}
    DEPENDS ${md2man} ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/SCRIPT.md
            ${CMAKE_SOURCE_DIR}/docs/DIALOGS.md ${CMAKE_SOURCE_DIR}/docs/LINUX.md qel
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    VERBATIM)
  set(pages ${pages} ${out}.gz PARENT_SCOPE)
endfunction()
qel_man_page(qel 1 "pack QEL archives and build self-extracting installers"
  --synopsis "**qel** *COMMAND* [*OPTIONS*] *ARGUMENTS*..."
  --source "README.md#Using qel"
  --help-of $<TARGET_FILE:qel> a l t x sfx lint
  --see-also "qel-script(5), qel-installer(1), and the documents in share/doc/qel")
qel_man_page(qel-script 5 "the install script of a QEL installer"
  --source docs/SCRIPT.md
  --see-also "qel(1), qel-installer(1)")
qel_man_page(qel-installer 1 "the command line of an installer made by qel"
  --synopsis "*setup* [**/S**] [**/LOG=FILE**] [**/ANSWERS=FILE**] [**/CHECK**] [**/LIST**] [**/D=FOLDER**]"
  --source "docs/DIALOGS.md#Running without anyone at the screen,Exit codes"
  --source "docs/LINUX.md#Answering dialogs without a screen"
  --see-also "qel(1), qel-script(5)")
add_custom_target(qel_man ALL DEPENDS ${pages})
foreach(page ${pages})
  string(REGEX MATCH "\\.([0-9])\\.gz$" found ${page})
  install(FILES ${page} DESTINATION share/man/man${CMAKE_MATCH_1})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/tools/qel/qel.bash-completion DESTINATION share/bash-completion/completions
        RENAME qel)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/qel)
file(GLOB docs ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${docs} DESTINATION share/doc/qel/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/payload ${CMAKE_SOURCE_DIR}/examples/cmake
        DESTINATION share/doc/qel/examples)
install(FILES ${CMAKE_SOURCE_DIR}/examples/install.txt ${CMAKE_SOURCE_DIR}/examples/answers.txt
        DESTINATION share/doc/qel/examples)

# find_package(Qel): the qel program as Qel::qel and qel_add_installer().
set(config ${CMAKE_BINARY_DIR}/cmake/Qel)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/QelConfig.cmake ${config}/QelConfig.cmake COPYONLY)
write_basic_package_version_file(${config}/QelConfigVersion.cmake VERSION ${QEL_TOOL_VERSION}
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${config}/QelConfig.cmake ${config}/QelConfigVersion.cmake DESTINATION lib/cmake/Qel)

include(${CMAKE_SOURCE_DIR}/cmake/package/QelDebian.cmake)
