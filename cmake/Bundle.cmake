# The plug-in bundle: <folder>/Contents/<arch>/Ostrel.so exporting only the host entry points, and
# <folder>/Contents/Resources (<arch> is OSTREL_BUNDLE_ARCH). ostrel_add_bundle also serves the tests'
# bundle around a test plug-in.
set(OSTREL_ENTRY_POINTS NewMachOPlugIn CloseMachOPlugIn CProcessGroupGetBundleRef CProcessGroupUseResourceFile
  CProcessGroupRestoreResourceFile CDSPDoHostCommand CDSPGetLoLong CDSPSendLoLong Dispatcher
  _PI_GetRoutineDescriptor)

# The module is made around the entry points' objects; the host binding supplies the plug-in group and
# the plug-in object comes from the sources given or from a library the caller links next
# (CreatePluginInstance). PROTOCOL N makes a bundle whose descriptor reports host protocol N in place
# of this build's, with entry points of its own.
function(ostrel_add_bundle target folder)
  cmake_parse_arguments(PARSE_ARGV 2 bundle "" "PROTOCOL" "")
  add_library(${target} MODULE ${bundle_UNPARSED_ARGUMENTS})
  set(entry ostrel_bundle_entry)
  if(DEFINED bundle_PROTOCOL)
    set(entry ${target}_entry)
    ostrel_add_bundle_entry(${entry} ${bundle_PROTOCOL})
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  list(JOIN OSTREL_ENTRY_POINTS "; " globals)
  file(WRITE ${script} "{\n  global: ${globals};\n  local: *;\n};\n")
  target_link_libraries(${target} PRIVATE ${entry} ostrel_host_rtas)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}" "-Wl,--no-undefined")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME Ostrel
    LIBRARY_OUTPUT_DIRECTORY ${folder}/Contents/${OSTREL_BUNDLE_ARCH}
    LINK_DEPENDS ${script})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/Contents/Resources
    VERBATIM)
endfunction()

# The shipped bundle, around the plug-in class's factory, installed whole at OSTREL_INSTALL_BUNDLE_DIR:
# its library and its resources (the images, the manual and the change log pages).
set(OSTREL_BUNDLE_DIR ${PROJECT_BINARY_DIR}/Ostrel.bundle)
# The installed bundle as seen from the installed programs' folder (../lib/ostrel/Ostrel.bundle).
file(RELATIVE_PATH OSTREL_BUNDLE_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${OSTREL_INSTALL_BUNDLE_DIR})
ostrel_add_bundle(ostrel_bundle ${OSTREL_BUNDLE_DIR})
target_link_libraries(ostrel_bundle PRIVATE ostrel_plugin)
install(TARGETS ostrel_bundle LIBRARY DESTINATION ${OSTREL_INSTALL_BUNDLE_DIR}/Contents/${OSTREL_BUNDLE_ARCH})
install(DIRECTORY ${OSTREL_BUNDLE_DIR}/Contents/Resources DESTINATION ${OSTREL_INSTALL_BUNDLE_DIR}/Contents)
