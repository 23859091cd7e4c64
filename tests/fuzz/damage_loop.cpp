/*
 * The damage loop: archives of five kinds (stored, compressed, solid, audio,
 * enciphered) made by the qel tool, then round after round a copy with
 * about 1% of its bytes flipped (fixed seed), extracted through the core in
 * process as the installer would, also where the integrity record already
 * says the copy is damaged (the installer stops there; the walk and the
 * decoder are to hold against the damage all the same). No round may crash or hang (an alarm
 * ends one that does), and none may come out as a good run (intact,
 * nothing damaged, every entry written) with files that differ from those
 * packed.
 *   fuzz_damage_loop QEL [ROUNDS]
 */
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fuzz/core_run.h"
#include "fuzz/sandbox.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char password[] = "damage loop";

struct Kind {
    const char *name;
    const char *options;
    std::vector<const char *> files;
};

/* The payload: text, noise, a run of zeros, an empty file, 16-bit stereo
   samples the encoder codes as audio, a folder. */
std::map<std::string, Bytes> Payload()
{
    std::map<std::string, Bytes> files;
    std::mt19937 random(20240611);
    std::string text;
    for (int i = 0; i < 300; i++)
        text += "line " + std::to_string(i % 37) + " of the notes, which repeat now and then\n";
    files["notes.txt"] = Bytes(text.begin(), text.end());
    Bytes noise(9000);
    for (uint8_t &b : noise)
        b = (uint8_t)random();
    files["data/noise.bin"] = noise;
    files["data/zeros.bin"] = Bytes(20000, 0);
    files["empty"] = Bytes();
    Bytes samples;
    for (int i = 0; i < 24000; i++) {
        for (int channel = 0; channel < 2; channel++) {
            int v = (int)(9000 * std::sin(i * (channel ? 0.031 : 0.017)) + (int)(random() % 64) - 32);
            samples.push_back((uint8_t)(v & 0xFF));
            samples.push_back((uint8_t)((v >> 8) & 0xFF));
        }
    }
    files["sound.raw"] = samples;
    return files;
}

const std::vector<Kind> &Kinds()
{
    static const std::vector<Kind> kinds = {
        {"stored", "-m0", {"notes.txt", "data", "empty"}},
        {"compressed", "-m3", {"notes.txt", "data", "empty"}},
        {"solid", "-m5 -s", {"notes.txt", "data", "empty", "sound.raw"}},
        {"audio", "-m5", {"sound.raw"}},
        {"enciphered", "-m3 --password-file ../password", {"notes.txt", "data", "empty"}},
    };
    return kinds;
}

std::string Quote(const std::string &text)
{
    return "'" + text + "'";
}

/* The files below folder, by relative name. */
std::map<std::string, Bytes> TreeOf(const std::string &folder)
{
    std::map<std::string, Bytes> files;
    for (const std::string &path : fuzz::ListTree(folder))
        if (path.back() != '/')
            files[path] = fuzz::ReadBytes(folder + "/" + path);
    return files;
}

const char *currentKind = "";
int currentRound;

void OnAlarm(int)
{
    fprintf(stderr, "damage loop: %s round %d hangs\n", currentKind, currentRound);
    _exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s QEL [ROUNDS]\n", argv[0]);
        return 2;
    }
    char resolved[PATH_MAX];
    fuzz::Require(realpath(argv[1], resolved) != nullptr, "no such program", argv[1]);
    std::string qel = resolved;
    int rounds = argc == 3 ? atoi(argv[2]) : 300;
    std::string root = fuzz::ProcessFolder();
    std::string payload = root + "/payload";
    fuzz::FreshFolder(payload);
    fuzz::FreshFolder(payload + "/data");
    std::map<std::string, Bytes> files = Payload();
    for (const auto &file : files)
        fuzz::WriteBytes(payload + "/" + file.first, file.second.data(), file.second.size());
    std::string secret = std::string(password) + "\n";
    fuzz::WriteBytes(root + "/password", (const uint8_t *)secret.data(), secret.size());

    signal(SIGALRM, OnAlarm);
    std::mt19937 random(0x5EED);
    int failures = 0;
    for (const Kind &kind : Kinds()) {
        currentKind = kind.name;
        std::string archive = root + "/" + kind.name + ".qel";
        std::string names;
        std::map<std::string, Bytes> packed;
        for (const char *name : kind.files) {
            names += std::string(" ") + name;
            for (const auto &file : files)
                if (file.first == name || file.first.compare(0, strlen(name) + 1, std::string(name) + "/") == 0)
                    packed[file.first] = file.second;
        }
        std::string command = "cd " + Quote(payload) + " && " + Quote(qel) + " a " + kind.options + " " +
                              Quote(archive) + names + " >/dev/null";
        fuzz::Require(system(command.c_str()) == 0, "qel a failed", command);
        Bytes original = fuzz::ReadBytes(archive);
        fuzz::CoreRunOptions options;
        options.password = password;

        /* the undamaged archive comes back whole: the loop can tell */
        std::string run = root + "/run";
        fuzz::FreshFolder(run);
        fuzz::WriteBytes(run + "/setup.exe", original.data(), original.size());
        fuzz::CoreOutcome whole = fuzz::RunInstallerCore(run + "/setup.exe", run + "/dest", options);
        fuzz::Require(whole.Clean() && TreeOf(run + "/dest") == packed, "the undamaged archive does not come back",
                      kind.name);

        std::map<std::string, int> outcomes;
        for (currentRound = 0; currentRound < rounds; currentRound++) {
            Bytes damaged = original;
            size_t flips = damaged.size() / 100 ? damaged.size() / 100 : 1;
            for (size_t i = 0; i < flips; i++)
                damaged[random() % damaged.size()] ^= (uint8_t)(1 + random() % 255);
            fuzz::FreshFolder(run);
            fuzz::WriteBytes(run + "/setup.exe", damaged.data(), damaged.size());
            alarm(20);
            fuzz::CoreOutcome o = fuzz::RunInstallerCore(run + "/setup.exe", run + "/dest", options);
            alarm(0);
            fuzz::RequireOnly(run, {"setup.exe", "dest/"});
            if (o.located && !o.intact)
                outcomes["(record says damaged)"]++;
            if (!o.Clean()) {
                outcomes[!o.located ? "not found" : o.fatal ? "ended" : o.damaged ? "damaged" : "failed"]++;
                continue;
            }
            outcomes["whole"]++;
            if (TreeOf(run + "/dest") != packed) {
                fprintf(stderr, "damage loop: %s round %d: a good run with files that differ\n", kind.name,
                        currentRound);
                /* kept in the current folder for a look */
                fuzz::WriteBytes(std::string("damaged-") + kind.name + "-" + std::to_string(currentRound) + ".qel",
                                 damaged.data(), damaged.size());
                failures++;
            }
        }
        printf("%-10s %6zu bytes, %d rounds:", kind.name, original.size(), rounds);
        for (const auto &o : outcomes)
            printf(" %s %d", o.first.c_str(), o.second);
        printf("\n");
    }
    return failures ? 1 : 0;
}
