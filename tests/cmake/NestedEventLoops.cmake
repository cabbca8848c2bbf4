# No handler a user or a result reaches waits in an event loop of its own: what ends
# meanwhile (a conversion, the keyboard's answer, a background read) would be applied
# inside the handler that asked, under the state it holds. A dialog or box is shown with
# open() or show() and its answer goes to a continuation; a menu is shown with popup().
# This reads every source of the application (the tests and benchmarks aside, which drive
# loops of their own) and fails on any nested loop not allowed below.
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h
    ${SOURCE_DIR}/*.mm)
list(FILTER files EXCLUDE REGEX "^(tests|bench|build[^/]*)/")
if(NOT files)
    message(FATAL_ERROR "No source under ${SOURCE_DIR}")
endif()

# exec() of a dialog, box, menu or loop; a QEventLoop; the static dialogs, which exec; a
# loop run by hand.
set(nested "([.>]|::)exec[ \t]*\\(|QEventLoop|QFileDialog::get[A-Za-z]+[ \t]*\\("
    "|QMessageBox::(question|information|warning|critical|about[A-Za-z]*)[ \t]*\\("
    "|QInputDialog::get[A-Za-z]+[ \t]*\\(|QColorDialog::getColor|QFontDialog::getFont"
    "|processEvents|::aboutQt[ \t]*\\(")
string(CONCAT nested ${nested})

# The loops that stay: file, the code on the line, and why.
set(allowed
    "app/main.cpp" "QApplication::exec()"
        "the process's own main loop, and the one the second copy's box runs before it"
    "wend/source/gui/BaseTreeView.cpp" "drag->exec(Qt::CopyAction)"
        "a drag the user's press began: the platform's drag loop, which Qt offers no other way"
    "wend/source/gui/KeyboardEntiretyLabel.cpp" "drag->exec(Qt::CopyAction)"
        "a drag the user's press began: the platform's drag loop, which Qt offers no other way"
    "wend/source/gui/MessageDialog.cpp" "box.exec()"
        "the session manager's interaction: it must have Quit's answers before its save request returns"
    "wend/source/gui/DataPackageContentsTreeView.cpp" "dialog.exec()"
        "the session manager's interaction: the package save it asked for, answered before the request returns")

set(hits 0)
foreach(file IN LISTS files)
    # One list item a line: a semicolon or a bracket of the code would split or join them.
    file(READ ${SOURCE_DIR}/${file} text)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<bracket>" text "${text}")
    string(REPLACE "]" "<bracket>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(REGEX REPLACE "//.*$" "" code "${line}")
        if(NOT code MATCHES "${nested}")
            continue()
        endif()
        set(match ${CMAKE_MATCH_0})
        set(allow FALSE)
        set(rest ${allowed})
        while(rest)
            list(POP_FRONT rest allowedFile allowedCode reason)
            string(FIND "${code}" "${allowedCode}" at)
            if(file STREQUAL allowedFile AND at GREATER -1)
                set(allow TRUE)
                break()
            endif()
        endwhile()
        if(NOT allow)
            message(SEND_ERROR "${file}:${number}: a nested event loop: ${match}")
            math(EXPR hits "${hits} + 1")
        endif()
    endforeach()
endforeach()
list(LENGTH files count)
message(STATUS "${hits} nested event loops in ${count} files")
