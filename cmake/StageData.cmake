# Copies the bundled maps into the program folder, and the shipped settings file only when the
# program folder has none yet: an existing Mercator.ini holds the user's calibrations.
file(MAKE_DIRECTORY ${TARGET_DIR})
file(GLOB maps ${SOURCE_DIR}/*.bmp)
foreach(map IN LISTS maps)
    file(COPY ${map} DESTINATION ${TARGET_DIR})
endforeach()
if(EXISTS ${SOURCE_DIR}/Mercator.ini AND NOT EXISTS ${TARGET_DIR}/Mercator.ini)
    file(COPY ${SOURCE_DIR}/Mercator.ini DESTINATION ${TARGET_DIR})
endif()
