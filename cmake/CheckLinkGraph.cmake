# Fails when the targets' link graph has a cycle, naming one. Run as a script:
#   cmake -DGRAPH=links.dot -P CheckLinkGraph.cmake                 checks a graph cmake --graphviz wrote
#   cmake -DSOURCE=<src> -DWORK=<dir> -P CheckLinkGraph.cmake       configures <src> in <dir> for it first
# ARCH, given, is the library architecture the build itself found, which a configure cannot find
# where TMPDIR holds a quote (the compiler's temporary files then spoil the link line CMake reads).
cmake_minimum_required(VERSION 3.20)

if(NOT GRAPH)
  file(REMOVE_RECURSE ${WORK})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} --graphviz=${WORK}/links.dot
    -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF -DCMAKE_LIBRARY_ARCHITECTURE=${ARCH}
    RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring ${SOURCE} failed:\n${errors}")
  endif()
  set(GRAPH ${WORK}/links.dot)
endif()

# Nodes and their outgoing edges, from lines such as
#   "node3" [ label = "ostrel_engine", shape = octagon ];
#   "node3" -> "node0"  // ostrel_engine -> ostrel_core
file(STRINGS ${GRAPH} lines)
set(nodes)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*\"([A-Za-z0-9_]+)\" \\[ label = \"([^\"]*)\"")
    list(APPEND nodes ${CMAKE_MATCH_1})
    set(label_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^[ \t]*\"([A-Za-z0-9_]+)\" -> \"([A-Za-z0-9_]+)\"")
    list(APPEND out_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
list(REMOVE_DUPLICATES nodes)
list(LENGTH nodes count)
if(count EQUAL 0)
  message(FATAL_ERROR "${GRAPH} names no target")
endif()

# Takes away, round by round, every node whose edges all lead to nodes already taken away; what
# stays holds a cycle.
set(left ${nodes})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  set(still)
  foreach(node IN LISTS left)
    set(open FALSE)
    foreach(next IN LISTS out_${node})
      if(next IN_LIST left)
        set(open TRUE)
        break()
      endif()
    endforeach()
    if(open)
      list(APPEND still ${node})
    else()
      set(changed TRUE)
    endif()
  endforeach()
  set(left ${still})
endwhile()

if(left)
  # Every node left has an edge to another node left: walking them repeats a node within the cycle.
  list(GET left 0 node)
  set(path)
  while(NOT node IN_LIST path)
    list(APPEND path ${node})
    foreach(next IN LISTS out_${node})
      if(next IN_LIST left)
        set(node ${next})
        break()
      endif()
    endforeach()
  endwhile()
  list(FIND path ${node} start)
  list(SUBLIST path ${start} -1 cycle)
  list(APPEND cycle ${node})
  set(names)
  foreach(n IN LISTS cycle)
    list(APPEND names "${label_${n}}")
  endforeach()
  list(JOIN names " -> " text)
  message(FATAL_ERROR "link cycle: ${text}")
endif()
message(STATUS "${count} targets, no link cycle")
