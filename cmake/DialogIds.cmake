# Writes the editor's dialog and control ids by name, as the resource script's header defines
# them, for hosts that name controls: cmake -DHEADER=KDX_DLG.h -DOUTPUT=dialog_ids.inc -P DialogIds.cmake
file(STRINGS "${HEADER}" lines REGEX "^#define[ \t]+ID[A-Z_0-9]+[ \t]+-?[0-9]+")
set(table "// Generated from the editor's resource header; one {name, id} per define.\n")
foreach(line ${lines})
  string(REGEX MATCH "^#define[ \t]+(ID[A-Z_0-9]+)[ \t]+(-?[0-9]+)" _ "${line}")
  string(APPEND table "{\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2}},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${table}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
