# What `cmake --install` puts into the prefix: the app on the PATH, its workers, the speech
# library and the model catalog in the private folder the app looks in (ModelLocations), and
# the desktop's menu entry with its icon. Nothing else: no tests, benchmarks, static
# libraries or headers.

# The folders an installation creates are readable by everyone, whatever the umask of the
# person installing (a 0700 /usr/lib/varnelo would hide the workers from every other user).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS Tessivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Program)
# The workers keep their RUNPATH $ORIGIN (Vocatrix finds the speech library beside itself);
# Brevalor links llama.cpp statically and needs none.
install(TARGETS Vocatrix Brevalor RUNTIME DESTINATION ${VARNELO_INSTALL_HELPERDIR} COMPONENT Program)
# Only the file the worker loads by its soname: no development link, no static archive.
install(TARGETS nemo_speech_asr_c LIBRARY DESTINATION ${VARNELO_INSTALL_HELPERDIR} COMPONENT Program
  NAMELINK_SKIP)
install(FILES ${PROJECT_SOURCE_DIR}/resources/model-manifest.json
  DESTINATION ${VARNELO_INSTALL_HELPERDIR} COMPONENT Program)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tessivo.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT Program)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tessivo.svg
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT Program)
