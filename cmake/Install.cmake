# What `cmake --install` puts where, the pkg-config file, the CMake package and the Debian package.
include(CMakePackageConfigHelpers)

install(TARGETS win16 kdx EXPORT KDXTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Hosts see the public headers only: KDX's one header and the layer's Windows 3.1 API.
install(FILES include/kdx/kdx.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kdx)
file(GLOB KDX_LAYER_HEADERS ${CMAKE_SOURCE_DIR}/win16/include/*.h)
install(FILES ${KDX_LAYER_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/win16)

# The vector printer's module lies beside the layer, where the layer opens it.
install(TARGETS win16_vector LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS kdx_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kdx_service LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kdx)
if(KDX_VIEWER)
  install(TARGETS kdx_viewer LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/kdx)
endif()
install(FILES ${CMAKE_BINARY_DIR}/kdx.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package's changelog compressed as Debian keeps it, as the manual page is: at most, and with
# no name or time stamp, so every build gives the same bytes. The copyright file beside it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND sh -c "gzip -9n -c \"$0\" >\"$1.part\" && mv \"$1.part\" \"$1\"" ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
          ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog VERBATIM)
add_custom_target(kdx_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES cmake/debian/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kdx)
# The Python package in the interpreter's folder under the prefix.
if(KDX_PYTHON_MODULE)
  install(TARGETS kdx_python LIBRARY DESTINATION ${KDX_PYTHON_INSTALL_DIR}/kdx)
  install(FILES ${KDX_PYTHON_FILES} DESTINATION ${KDX_PYTHON_INSTALL_DIR}/kdx)
endif()
# kdx serve as a system service, and the proxy in front of two instances.
configure_file(packaging/kdx-serve.service.in ${CMAKE_BINARY_DIR}/kdx-serve.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kdx-serve.service DESTINATION lib/systemd/system)
install(FILES packaging/nginx-kdx.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/kdx)

# The pkg-config file finds its prefix from where it lies, so an unpacked or moved tree works.
file(RELATIVE_PATH KDX_PREFIX_FROM_PC ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(cmake/kdx.pc.in ${CMAKE_BINARY_DIR}/kdx.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kdx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(EXPORT KDXTargets NAMESPACE KDX:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KDX)
configure_package_config_file(cmake/KDXConfig.cmake.in ${CMAKE_BINARY_DIR}/KDXConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KDX)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KDXConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KDXConfig.cmake ${CMAKE_BINARY_DIR}/KDXConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KDX)

# `make package`: one Debian package with the libraries, headers, kdx and its viewer.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kdx)
set(CPACK_PACKAGE_VENDOR "KDX")
set(CPACK_PACKAGE_CONTACT "KDX developers <kdx@kdx.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three-dimensional high-low bar charts with a Windows 3.1 library interface")
# Debian shows the description's lines as they stand, each at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION "KDX draws charts of bars that each span a low and a high value, with open
and close markers, labels, axes, a legend and titles, seen at two view
angles, to PNG, WMF, PDF, SVG and HTML. Its interface is that of a Windows 3.1
dynamic-link library, served on Linux by its own platform layer, win16.
The package holds both libraries with their headers, the kdx command, which
draws, converts and edits chart files, and its interactive viewer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_STRIP_FILES TRUE)
# The loader's cache is refreshed by the ldconfig trigger when the libraries come or go.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The shared libraries' packages come from dpkg-shlibdeps; the fonts are data it cannot see, and
# so are the libraries the layer opens on first use: their packages are the ones that hold the
# files this build uses, unless a packaged binary links them too and dpkg-shlibdeps names them
# already, with their version (FreeType, which the vector printer links).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
function(kdx_owning_package library out)
  get_filename_component(file "${library}" REALPATH)
  execute_process(COMMAND dpkg-query -S "${file}" OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()
set(KDX_LINKED_PACKAGES "")
foreach(target win16 kdx win16_vector kdx_tool kdx_service kdx_viewer)
  if(NOT TARGET ${target})
    continue()
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link ${links})
    set(files ${link})
    if(TARGET ${link})
      get_target_property(files ${link} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(library ${files})
      if(IS_ABSOLUTE "${library}")
        kdx_owning_package("${library}" owner)
        list(APPEND KDX_LINKED_PACKAGES ${owner})
      endif()
    endforeach()
  endforeach()
endforeach()
set(KDX_OPENED_PACKAGES "")
foreach(library ${FREETYPE_LINK_LIBRARIES} ${FONTCONFIG_LINK_LIBRARIES} ${ISAL_LINK_LIBRARIES})
  kdx_owning_package("${library}" owner)
  if(owner AND NOT owner IN_LIST KDX_OPENED_PACKAGES AND NOT owner IN_LIST KDX_LINKED_PACKAGES)
    list(APPEND KDX_OPENED_PACKAGES ${owner})
  endif()
endforeach()
list(JOIN KDX_OPENED_PACKAGES ", " KDX_OPENED_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-liberation")
if(KDX_OPENED_DEPENDS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${KDX_OPENED_DEPENDS}")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xfonts-base, xfonts-75dpi")
# The Python module is built for one version of the interpreter; pandas only for from_frame.
if(KDX_PYTHON_MODULE)
  math(EXPR KDX_PYTHON_NEXT_MINOR "${Python_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), "
    "python3 (<< ${Python_VERSION_MAJOR}.${KDX_PYTHON_NEXT_MINOR})")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pandas")
endif()
include(CPack)
