/*
 * Running the extraction driver over hand-made archives: a fresh temporary
 * destination folder, the buffers allocated as at start-up, the archive
 * opened as the ArchiveStream and located, and helpers to look at the result.
 */
#ifndef QEL_TESTS_EXTRACT_DRIVER_FIXTURE_H
#define QEL_TESTS_EXTRACT_DRIVER_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "extract/release.h"
#include "integrity/crc.h"
#include "run/run_state.h"
#include "support/archive_builder.h"
#include "support/test_host.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTestHost();
        ResetCoreState();
        InitCrcTable();
        char pattern[] = "/tmp/qel-extract-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dest = pattern;
        SetDestination(dest);
        UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
        decoder.windowUsed = WINDOW_SIZE;
        decoder.inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);
    }

    void TearDown() override
    {
        CloseStream(ArchiveStream);
        ArchiveStream = nullptr;
        free(UnpackWindow);
        free(decoder.inputBuffer);
        UnpackWindow = nullptr;
        decoder.inputBuffer = nullptr;
        WalkIncludeMasks(2);
        AddExcludeMask(nullptr);
        std::error_code ignored;
        std::filesystem::permissions(dest, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dest, ignored);
    }

    /* destinationFolder for a host folder: backslashes and a trailing one. */
    static void SetDestination(const std::string &folder)
    {
        std::string module = folder;
        for (char &c : module)
            if (c == '/')
                c = '\\';
        if (!module.empty() && module.back() != '\\')
            module += '\\';
        snprintf(destinationFolder, sizeof destinationFolder, "%s", module.c_str());
    }

    /* Opens and locates the archive, then runs the driver once. */
    void Extract(const qeltest::Bytes &archive)
    {
        Open(archive);
        ExtractFiles();
    }

    void Open(const qeltest::Bytes &archive)
    {
        CloseStream(ArchiveStream);
        ArchiveStream = qeltest::OpenBytes(archive);
        ASSERT_NE(ArchiveStream, nullptr);
        ASSERT_NE(LocateArchive(), 0);
    }

    std::string Path(const std::string &relative) const { return dest + "/" + relative; }

    bool Exists(const std::string &relative) const { return std::filesystem::exists(Path(relative)); }

    bool IsFolder(const std::string &relative) const { return std::filesystem::is_directory(Path(relative)); }

    std::string Read(const std::string &relative) const
    {
        std::ifstream in(Path(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    /* Names of the dialogs shown, joined with commas. */
    static std::string Dialogs()
    {
        std::string all;
        for (const std::string &name : testHost.dialogs)
            all += (all.empty() ? "" : ",") + name;
        return all;
    }

    std::string dest;
};

#endif
