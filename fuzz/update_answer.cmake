# The update server's answers: the installer name and the signature trailer of the installer.
vantrel_fuzz_target(update_answer LABEL update
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateAnswerFuzz.cpp
  LIBS vantrel_update)
