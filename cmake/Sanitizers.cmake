# Debug builds (the ones the tests and the run command use) run under AddressSanitizer and
# UndefinedBehaviorSanitizer, so every unit and whole-program run is checked.
option(TM_SANITIZE "Build Debug with AddressSanitizer and UndefinedBehaviorSanitizer" ON)

if(TM_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(TM_SANITIZERS_ON TRUE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Gives every program of the build the sanitizers' default options (tm_sanitizer_options.cpp).
# Called once at the end of the top-level CMakeLists, when every target exists.
function(tm_add_sanitizer_defaults)
    if(NOT TM_SANITIZERS_ON)
        return()
    endif()
    set(dirs ${CMAKE_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/tm_sanitizer_options.cpp)
            endif()
        endforeach()
    endwhile()
endfunction()
