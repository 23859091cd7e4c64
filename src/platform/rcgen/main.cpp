// Resource table generator: reads the program's .rc files (the same files
// the Windows resource compiler takes) and writes a C++ file with the dialog
// templates, data resources and icon names as tables for the Linux layer.
//
//   qel_rcgen -o out.cpp [-d out.d] [-I dir]... [--pack-dialogs] file.rc...
//   qel_rcgen --windows-rc out.rc -o out.bin [-d out.d] [-I dir]... file.rc...
//   qel_rcgen --templates -o out.bin [-I dir]... file.rc...
//
// --pack-dialogs puts the dialogs into one packed resource, as the installer
// module carries them; --windows-rc writes them packed into out.bin for the
// Windows resource compiler, with a .rc of the other resources beside it;
// --templates writes the dialog templates unpacked (for tests).
//
// It understands the part of the resource language our programs use:
// DIALOG/DIALOGEX with STYLE, EXSTYLE, CAPTION, FONT and the usual control
// statements, RCDATA (a file or inline values), ICON, user types taken from
// files, #include, #define of numeric constants and simple conditionals.
// Other resource kinds (string tables, menus, version information) are
// skipped.
//
// One file a stage: lexer (tokens), preprocessor (#include, #define, #if),
// expressions (numbers, styles, conditions; constants.cpp the system
// headers' names), parser (resources.h), writer (the tables).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "files.h"
#include "parser.h"
#include "preprocessor.h"
#include "writer.h"

using namespace rcgen;

int main(int argc, char **argv)
{
    std::string output, depfile, windowsRc;
    bool packDialogs = false, templates = false;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "-d" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (a == "--windows-rc" && i + 1 < argc) {
            windowsRc = argv[++i];
        } else if (a == "--templates") {
            templates = true;
        } else if (a == "--pack-dialogs") {
            packDialogs = true;
        } else if (a == "-I" && i + 1 < argc) {
            includeDirs.push_back(argv[++i]);
        } else {
            inputs.push_back(a);
        }
    }
    if (output.empty() || inputs.empty()) {
        std::fprintf(stderr, "usage: qel_rcgen -o out.cpp [-d out.d] [-I dir]... [--pack-dialogs] file.rc...\n"
                             "       qel_rcgen --windows-rc out.rc -o out.bin [-d out.d] [-I dir]... file.rc...\n");
        return 2;
    }
    try {
        std::vector<Resource> resources;
        for (const std::string &input : inputs) {
            ForgetMacros();
            std::vector<Token> tokens;
            Preprocess(input, tokens);
            Parse(std::move(tokens), input, resources);
        }
        std::ostringstream text;
        if (templates) {
            text << DialogTemplates(resources);
        } else if (!windowsRc.empty()) {
            text << PackedDialogs(resources);
            std::ostringstream rc;
            WriteWindowsRc(resources, output, rc);
            std::ofstream rcFile(windowsRc, std::ios::binary);
            rcFile << rc.str();
            if (!rcFile)
                throw Failure("cannot write " + windowsRc);
        } else {
            Write(packDialogs ? WithPackedDialogs(resources) : resources, text);
        }
        std::ofstream out(output, std::ios::binary);
        out << text.str();
        if (!out)
            throw Failure("cannot write " + output);
        if (!depfile.empty()) {
            std::ofstream dep(depfile);
            dep << output << ":";
            for (const std::string &d : dependencies)
                dep << " \\\n  " << d;
            dep << "\n";
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qel_rcgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
