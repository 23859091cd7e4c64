/*
 * Benchmark driver: packs a list of files with the compressor (each alone,
 * or as one solid stream), decodes them again with the module's decoder, and
 * prints the packed size and both times. Every entry is checked by CRC.
 *
 *   pack_driver LEVEL solid|single LISTFILE
 * prints: packed_bytes unpacked_bytes pack_seconds unpack_seconds
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/stream.h"
#include "integrity/crc.h"
#include "pack/compressor.h"
#include "shell/fatal.h"
#include "ui/named_dialog.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

// Ends the process with the caller's code, so after a fatal error the line of figures, printed
// last, does not appear.
void FatalExit(int, int exitCode)
{
    fprintf(stderr, "fatal exit %d\n", exitCode);
    exit(exitCode);
}

// Shows nothing and answers 0 at once, so a benchmark run does not wait for a user.
int OpenNamedDialog(const char *)
{
    return 0;
}

static double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: pack_driver LEVEL solid|single LISTFILE\n");
        return 2;
    }
    int level = atoi(argv[1]);
    bool solid = strcmp(argv[2], "solid") == 0;
    std::vector<std::vector<uint8_t>> files;
    std::ifstream list(argv[3]);
    // Each file is read whole before the first clock starts, which keeps disk reads out of both
    // times.
    for (std::string name; std::getline(list, name);) {
        std::ifstream f(name, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    InitCrcTable();

    std::vector<std::vector<uint8_t>> packed;
    uint64_t packedBytes = 0, unpackedBytes = 0;
    auto start = std::chrono::steady_clock::now();
    {
        qel::Compressor *compressor = nullptr;
        for (size_t i = 0; i < files.size(); i++) {
            // A solid run keeps one compressor for the whole list, so its state carries over;
            // otherwise each file gets a new one.
            if (!solid || i == 0) {
                delete compressor;
                compressor = new qel::Compressor(level);
            }
            // The last argument is true for a solid entry after the first: three files give false,
            // true, true. UnpackEntry below must get the same sequence, or the decoder would start
            // from a different state than the compressor did.
            packed.push_back(compressor->Compress(files[i].data(), files[i].size(), solid && i != 0));
            packedBytes += packed.back().size();
            unpackedBytes += files[i].size();
        }
        delete compressor;
    }
    double packSeconds = Seconds(start);

    UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
    inputBuffer = (uint8_t *)malloc(INPUT_BUFFER_SIZE);
    start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < files.size(); i++) {
        // fmemopen may refuse a length of 0, so an empty result opens as one byte; packedLeft
        // still holds the true size.
        FILE *in = fmemopen(packed[i].data(), packed[i].size() ? packed[i].size() : 1, "rb");
        ArchiveStream = in;
        // Clears what the previous entry left in the stream state. UnpackWindow is allocated once,
        // outside the loop, and is not cleared between entries.
        packedStream = PackedStream();
        packedStream.input = in;
        packedStream.packedLeft = (uint32_t)packed[i].size();
        packedStream.unpackedLeft = (int32_t)files[i].size();
        packedStream.outputMode = OUTPUT_DISCARD;
        packedStream.dataCrc = 0xFFFFFFFFu;
        UnpackEntry(UnpackWindow, solid && i != 0);
        fclose(in);
        // Starts from the same seed as dataCrc and neither side is inverted, so the raw values
        // compare. This runs inside the timed loop and counts towards the unpack seconds.
        uint32_t crc = UpdateCrc(0xFFFFFFFFu, files[i].data(), (uint32_t)files[i].size());
        if (packedStream.dataCrc != crc) {
            fprintf(stderr, "entry %zu: CRC mismatch\n", i);
            return 1;
        }
    }
    double unpackSeconds = Seconds(start);
    printf("%llu %llu %.3f %.3f\n", (unsigned long long)packedBytes, (unsigned long long)unpackedBytes,
           packSeconds, unpackSeconds);
    return 0;
}
