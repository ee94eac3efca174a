# The about box's texts: cache variables, escaped for a C++ string literal, written into
# AboutSettings.h in the build tree.
set(TEVRA_ABOUT_PRODUCT "Quandrel" CACHE STRING "About box: product name")
set(TEVRA_ABOUT_VERSION "Version 5.23" CACHE STRING "About box: version line")
set(TEVRA_ABOUT_NOTICE "Copyright (C) the TEVRA developers" CACHE STRING "About box: notice line")
set(TEVRA_ABOUT_COMMENTS
    "Two-group multivariate comparison, randomization tests and discriminant analysis"
    CACHE STRING "About box: two-line comments")
set(TEVRA_CONTACT_EMAIL "" CACHE STRING "About box: contact e-mail address (none shown when empty)")
foreach(_setting PRODUCT VERSION NOTICE COMMENTS)
  list(APPEND _about_vars TEVRA_ABOUT_${_setting})
endforeach()
list(APPEND _about_vars TEVRA_CONTACT_EMAIL)
foreach(_var IN LISTS _about_vars)
  string(REPLACE "\\" "\\\\" _escaped "${${_var}}")
  string(REPLACE "\"" "\\\"" _escaped "${_escaped}")
  set(${_var}_C "${_escaped}")
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/AboutSettings.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/AboutSettings.h @ONLY)
target_include_directories(tevra_shell PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
