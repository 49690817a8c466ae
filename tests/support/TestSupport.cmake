# Test support shared by every test program: the one test entry, waiting, answering dialogs.
# quadrelle_test_main(<target> [QT|WIDGETS]) gives a test program the shared main and the
# support headers; QT adds an application object, WIDGETS a widget application.
function(quadrelle_test_main target)
  target_sources(${target} PRIVATE ${QUADRELLE_TEST_SUPPORT_DIR}/TestMain.cpp)
  target_include_directories(${target} PRIVATE ${QUADRELLE_TEST_SUPPORT_DIR})
  target_link_libraries(${target} PRIVATE GTest::gtest)
  if("WIDGETS" IN_LIST ARGN)
    target_compile_definitions(${target} PRIVATE QUADRELLE_TEST_WITH_QT QUADRELLE_TEST_WITH_WIDGETS)
    target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Test)
  elseif("QT" IN_LIST ARGN)
    target_compile_definitions(${target} PRIVATE QUADRELLE_TEST_WITH_QT)
    target_link_libraries(${target} PRIVATE Qt6::Core)
  endif()
endfunction()
