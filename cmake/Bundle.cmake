# The plug-in bundle: <folder>/Contents/<arch>/Ostrel.so exporting only the host entry points, and
# <folder>/Contents/Resources. ostrel_add_bundle also serves the tests' bundle around a test plug-in.
set(OSTREL_BUNDLE_ARCH ${CMAKE_SYSTEM_PROCESSOR})
set(OSTREL_ENTRY_POINTS NewMachOPlugIn CloseMachOPlugIn CProcessGroupGetBundleRef CProcessGroupUseResourceFile
  CProcessGroupRestoreResourceFile CDSPDoHostCommand CDSPGetLoLong CDSPSendLoLong Dispatcher
  _PI_GetRoutineDescriptor)

function(ostrel_add_bundle target folder)
  add_library(${target} MODULE ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  list(JOIN OSTREL_ENTRY_POINTS "; " globals)
  file(WRITE ${script} "{\n  global: ${globals};\n  local: *;\n};\n")
  set(undefined)
  foreach(symbol ${OSTREL_ENTRY_POINTS})
    list(APPEND undefined "-Wl,--undefined=${symbol}")
  endforeach()
  target_link_libraries(${target} PRIVATE ${undefined} ostrel_plugin ostrel_dsp)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}" "-Wl,--no-undefined")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME Ostrel
    LIBRARY_OUTPUT_DIRECTORY ${folder}/Contents/${OSTREL_BUNDLE_ARCH}
    LINK_DEPENDS ${script})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/Contents/Resources)
endfunction()

# The shipped bundle needs the plug-in class's factory; until it exists there is no bundle to ship.
set(OSTREL_BUNDLE_DIR ${PROJECT_BINARY_DIR}/Ostrel.bundle)
file(GLOB_RECURSE OSTREL_FACTORY_SOURCES ${PROJECT_SOURCE_DIR}/plugin/*.cpp)
set(OSTREL_HAVE_FACTORY OFF)
foreach(source ${OSTREL_FACTORY_SOURCES})
  file(STRINGS ${source} factory REGEX "^[A-Za-z_:]+\\* ?CreatePluginInstance\\(\\)$")
  if(factory)
    set(OSTREL_HAVE_FACTORY ON)
  endif()
endforeach()
if(OSTREL_HAVE_FACTORY)
  ostrel_add_bundle(ostrel_bundle ${OSTREL_BUNDLE_DIR} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  if(EXISTS ${PROJECT_SOURCE_DIR}/resources)
    add_custom_command(TARGET ostrel_bundle POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/resources ${OSTREL_BUNDLE_DIR}/Contents/Resources)
  endif()
endif()
