# The Debian package (`cpack -G DEB` in a Release build folder): everything `cmake --install`
# puts into the prefix, installed to /usr, plus the copyright and changelog files every Debian
# package carries. Those two are a component of their own that a plain `cmake --install`
# leaves out.
find_program(VARNELO_GZIP gzip REQUIRED)
set(varnelo_package_docs ${CMAKE_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${varnelo_package_docs}/changelog @ONLY)
# Maximum compression and no name or time stamp in the header, as Debian asks.
execute_process(
  COMMAND ${VARNELO_GZIP} -9 -n -f -k ${varnelo_package_docs}/changelog
  COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${varnelo_package_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/varnelo COMPONENT DebianDocs EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnelo Developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# One package of both components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Program DebianDocs)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME varnelo)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Varnelo Developers <dev@varnelo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "local-first meeting recorder for the Linux desktop")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Meetings lokal aufnehmen, transkribieren und zusammenfassen.

Tessivo records one application's sound and a microphone as two tracks, makes
the audio durable first, then transcribes it, tells the speakers apart and
writes a title and summaries with local models in worker processes. Nothing
leaves the computer but the one-time model download. German user interface.

Tessivo nimmt den Ton einer Anwendung und ein Mikrofon als zwei Spuren auf,
sichert das Audio zuerst und transkribiert es dann, unterscheidet die Sprecher
und schreibt Titel und Zusammenfassungen mit lokalen Modellen.")
# The libraries the programs link come from dpkg-shlibdeps, the PulseAudio client (libpulse0)
# among them. Beyond them: the English model the speech library loads at run time, and Qt's
# platform plugins, without which the app cannot open a window (Qt only recommends them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pocketsphinx-en-us, qt6-qpa-plugins")
# Something has to play the PulseAudio server's part.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)
