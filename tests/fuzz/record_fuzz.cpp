/*
 * Fuzz target: the install record (uninstall.log), which an installation
 * merges with the one it finds in its folder and which the uninstaller acts
 * on. The input is checked as it stands (CheckRecordText), then sealed with
 * the end line its bytes call for, so that the lines behind the check are
 * reached too: merged, walked line by line, written and read back, which
 * must give the same lines again.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/sandbox.h"
#include "integrity/crc.h"
#include "record/install_record.h"
#include "record/record_format.h"

namespace {

/* Every line the record holds, as its kind and fields. */
std::vector<std::string> RecordLines()
{
    static char line[RECORD_LINE_MAX];
    char *fields[RECORD_FIELDS_MAX];
    std::vector<std::string> out;
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        std::string text = std::to_string(kind);
        for (int i = 0; i < recordShapes[kind].fields && i < RECORD_FIELDS_MAX; i++)
            text += std::string("|") + fields[i];
        out.push_back(text);
    }
    RecordedKibibytes();
    return out;
}

/* The text without an end line of its own, then the one it calls for. */
std::string Sealed(std::string text)
{
    size_t last = text.rfind("\nend\t");
    if (last != std::string::npos)
        text.resize(last + 1);
    char end[16];
    snprintf(end, sizeof end, "end\t%08X\n", ~UpdateCrc(0xFFFFFFFFu, text.data(), (uint32_t)text.size()));
    return text + end;
}

std::string folder;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (folder.empty()) {
        InitCrcTable();
        folder = fuzz::ProcessFolder() + "/installed";
    }
    size_t start, end;
    CheckRecordText((const char *)data, size, &start, &end);

    std::string sealed = Sealed(std::string((const char *)data, size));
    fuzz::FreshFolder(folder);
    std::string path = fuzz::ModuleForm(folder) + "\\" RECORD_FILE_NAME;
    fuzz::WriteBytes(folder + "/" RECORD_FILE_NAME, (const uint8_t *)sealed.data(), sealed.size());
    ResetRecord();
    if (MergeRecordFile(path.c_str()) == RECORD_READ) {
        std::vector<std::string> read = RecordLines();
        std::string rootless = fuzz::ModuleForm(folder);
        fuzz::Require(WriteRecordFile(path.data(), (int)rootless.size()) == 1, "a record read cannot be written");
        std::vector<uint8_t> written = fuzz::ReadBytes(folder + "/" RECORD_FILE_NAME);
        fuzz::Require(CheckRecordText((const char *)written.data(), written.size(), &start, &end) == 1,
                      "a record written does not pass its own check");
        ResetRecord();
        fuzz::Require(MergeRecordFile(path.c_str()) == RECORD_READ && RecordLines() == read,
                      "a record written reads back otherwise");
    }
    ResetRecord();
    fuzz::RequireOnly(folder, {RECORD_FILE_NAME});
    return 0;
}
