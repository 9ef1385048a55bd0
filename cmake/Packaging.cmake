# The Debian package, and what a desktop needs to show the programs:
#
#   cmake --build --preset release --target package    (or: cd build/release && cpack -G DEB)
#
# gives build/release/torus_VERSION_ARCH.deb with the programs and torus_run
# in /usr/bin, their manual pages, the texture in /usr/share/torus (which
# the textured viewers use where the current directory has none), a menu
# entry, icons and AppStream metadata per program, and the copyright and
# changelog in /usr/share/doc/torus. The version is that of the newest entry
# of packaging/changelog; the dependencies come from the shared libraries
# the binaries link (dpkg-shlibdeps).
#
# lintian finds no errors and no warnings in it, pedantic tags included.
# What remains is information only: the binaries keep their .comment
# section (CPack strips without options) and are built without
# -D_FORTIFY_SOURCE and -z now (the presets' flags, not dpkg-buildflags').
if(EMSCRIPTEN OR TORUS_SANITIZE OR TORUS_FUZZ OR TORUS_TSAN)
  return()  # a sanitizer or browser build is not one to install
endif()
include(GNUInstallDirs)

file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog TORUS_CHANGELOG_TOP LIMIT_COUNT 1)
string(REGEX MATCH "^torus \\(([^)]+)\\)" _ "${TORUS_CHANGELOG_TOP}")
set(TORUS_VERSION ${CMAKE_MATCH_1})
if(NOT TORUS_VERSION)
  message(FATAL_ERROR "packaging/changelog: the first line names no version: ${TORUS_CHANGELOG_TOP}")
endif()
set(TORUS_RELEASE_DATE 2026-12-31)
set(TORUS_MONTH "December 2026")

set(TORUS_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(TORUS_GZIP gzip -9 --no-name --force --keep)

# Manual pages, gzipped without a time stamp.
function(torus_install_manual_page page)
  get_filename_component(name ${page} NAME)
  add_custom_command(
    OUTPUT ${TORUS_DATA_DIR}/man/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TORUS_DATA_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${TORUS_DATA_DIR}/man/${name}
    COMMAND ${TORUS_GZIP} ${TORUS_DATA_DIR}/man/${name}
    DEPENDS ${page}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY TORUS_DATA_FILES ${TORUS_DATA_DIR}/man/${name}.gz)
  install(FILES ${TORUS_DATA_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# One program on the desktop: its menu entry, AppStream metadata, manual
# page and icons in three sizes, cut from its first picture (the square of
# side 480 from column LEFT) as torus_run shows it headless.
function(torus_desktop_program program)
  # No ";" in the texts: CMake would split them there.
  cmake_parse_arguments(APP "" "ID;NAME;GENERIC;SUMMARY;WHATIS;SHOWS;LEFT;TEXTURE" "" ${ARGN})
  if(NOT TARGET ${program})
    return()
  endif()
  set(PROGRAM ${program})
  string(TOUPPER ${program} PROGRAM_UPPER)
  set(APP_MAN_TEXTURE "")
  if(APP_TEXTURE)
    string(CONCAT APP_MAN_TEXTURE "\n.PP\nIt reads\n.B TEXTURE.BMP\nfrom the current directory. Where there is "
                  "none it uses the one installed with it,\n.BR /usr/share/torus/TEXTURE.BMP ,\n"
                  "and says so on standard error.")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/data/program.desktop.in ${TORUS_DATA_DIR}/${APP_ID}.desktop @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/program.metainfo.xml.in ${TORUS_DATA_DIR}/${APP_ID}.metainfo.xml
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/program.1.in ${TORUS_DATA_DIR}/${program}.1 @ONLY)
  install(FILES ${TORUS_DATA_DIR}/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${TORUS_DATA_DIR}/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  torus_install_manual_page(${TORUS_DATA_DIR}/${program}.1)

  set(shot ${TORUS_DATA_DIR}/shots/${program}/shot-00001.png)
  add_custom_command(
    OUTPUT ${shot}
    COMMAND torus_run ${program} --headless --frames 1 --shots 1 --out ${TORUS_DATA_DIR}/shots/${program}
            --texture ${CMAKE_BINARY_DIR}/bin/TEXTURE.BMP
    DEPENDS torus_run texture_bmp
    COMMENT "Screenshot of ${program} for its icons"
    VERBATIM)
  foreach(size 48 128 256)
    set(icon ${TORUS_DATA_DIR}/icons/${size}x${size}/${APP_ID}.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TORUS_DATA_DIR}/icons/${size}x${size}
      COMMAND make_icon ${shot} ${APP_LEFT} 480 ${size} ${icon}
      DEPENDS make_icon ${shot}
      VERBATIM)
    set_property(GLOBAL APPEND PROPERTY TORUS_DATA_FILES ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endfunction()

torus_install_manual_page(${PROJECT_SOURCE_DIR}/docs/torus_run.1)
torus_desktop_program(torus_texture ID example.torus.texture LEFT 160 TEXTURE ON
  NAME "Torus Texture" GENERIC "Torus viewer"
  SUMMARY "Textured torus casting its shadow on a wall"
  WHATIS "a textured torus casting its shadow on a wall"
  SHOWS "the torus wrapped in a texture, shaded per corner, in front of a textured wall on which it casts its shadow. The mouse turns it, steers the light, pans and zooms, and the arrow keys set its sectors and sections.")
torus_desktop_program(torus_gouraud ID example.torus.gouraud LEFT 160 TEXTURE ON
  NAME "Torus Gouraud" GENERIC "Torus viewer"
  SUMMARY "Textured torus shaded per corner or per face"
  WHATIS "a textured torus shaded per corner or per face"
  SHOWS "the textured torus without the wall, shaded per corner or per face: G switches between the two. The mouse turns it, steers the light, pans and zooms.")
torus_desktop_program(torus_material ID example.torus.material LEFT 160
  NAME "Torus Material" GENERIC "Torus viewer"
  SUMMARY "Lit torus in three materials"
  WHATIS "a lit torus in three materials"
  SHOWS "the torus in three materials, which M cycles: two lit through a grey ramp and one unlit pattern. The mouse turns it, steers the light, pans and zooms.")
torus_desktop_program(torus_lightbutton ID example.torus.lightbutton LEFT 160
  NAME "Torus Light Button" GENERIC "Torus viewer"
  SUMMARY "Flat-coloured torus with a light to turn"
  WHATIS "a flat-coloured torus with a light to turn"
  SHOWS "the material viewer with simpler controls: flat colours per face, and any mouse button turns the light.")
torus_desktop_program(torus_wire ID example.torus.wire LEFT 80
  NAME "Torus Wire" GENERIC "Wireframe torus"
  SUMMARY "Wireframe torus turning in 16 colours"
  WHATIS "a wireframe torus turning in 16 colours"
  SHOWS "a 14 by 14 wireframe grid of a torus in the 640 by 480 16-colour mode, turning at two vertical retraces per frame until a key is pressed.")

# The package's own documents: the copyright file as it is, the changelog
# gzipped (a native package's is changelog.gz).
add_custom_command(
  OUTPUT ${TORUS_DATA_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog ${TORUS_DATA_DIR}/changelog
  COMMAND ${TORUS_GZIP} ${TORUS_DATA_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY TORUS_DATA_FILES ${TORUS_DATA_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${TORUS_DATA_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

get_property(TORUS_DATA_FILES GLOBAL PROPERTY TORUS_DATA_FILES)
add_custom_target(desktop_data ALL DEPENDS ${TORUS_DATA_FILES})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torus)
set(CPACK_PACKAGE_VERSION ${TORUS_VERSION})
set(CPACK_PACKAGE_CONTACT "Torus maintainers <maintainers@users.noreply.c-seed-5912e1b8.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five interactive torus programs on an emulated DOS PC")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Five small programs that each draw a torus, written for a PC running DOS\n"
    "and re-created for Linux: a textured torus casting its shadow on a wall,\n"
    "the textured torus with per-corner or per-face shading, two lit material\n"
    "viewers and a 16-colour wireframe. They run on a small emulated PC of\n"
    "their own, in a window. torus_run runs any of them in a window or\n"
    "headless, with scripted input, screenshots and GIF recordings.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)

if(BUILD_TESTING)
  add_test(NAME Package.BuildsInstallsAndRunsFromAnyRoot
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Package.BuildsInstallsAndRunsFromAnyRoot PROPERTIES
    TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endif()
