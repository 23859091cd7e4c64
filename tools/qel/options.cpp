/*
 * Turns a command's option table into the form getopt_long wants and lets it parse. SplitBundles
 * runs first and gives bundled short options arguments of their own, which the error messages rely
 * on to name the right one. Each code getopt_long returns leads back to a table row, whose take is
 * called; what is left over becomes operands.
 */
#include "options.h"

#include <cstdio>
#include <getopt.h>

namespace qel {

namespace {

// Codes from 256 up cannot collide with a short option's letter, which is at most 255.
enum { HELP_CODE = 'h', LONG_ONLY_BASE = 256 };

const Option *ShortOption(const std::vector<Option> &options, char c)
{
    for (const Option &o : options)
        if (o.shortName == c)
            return &o;
    return nullptr;
}

const Option *LongOption(const std::vector<Option> &options, const std::string &name)
{
    for (const Option &o : options)
        if (o.longName && name == o.longName)
            return &o;
    return nullptr;
}

/*
 * Splits bundles of short options into single ones ("-sq" gives "-s" and
 * "-q", "-m5s" gives "-m5" and "-s"), so that a one-character value may be
 * followed by more options. Values and everything after "--" stay as they
 * are.
 */
std::vector<std::string> SplitBundles(const std::vector<std::string> &args, const std::vector<Option> &options)
{
    std::vector<std::string> out;
    bool valueNext = false, ended = false;
    for (const std::string &a : args) {
        // A pending value is dealt with before "--" is looked for, so in "-o --" the "--" is the
        // value and does not end the options.
        if (ended || valueNext || a.size() < 2 || a[0] != '-') {
            out.push_back(a);
            valueNext = false;
            continue;
        }
        if (a == "--") {
            out.push_back(a);
            ended = true;
            continue;
        }
        if (a[1] == '-') {
            const Option *o = LongOption(options, a.substr(2));
            // For "--output=DIR" the lookup fails on the whole text, so the next argument is not
            // taken for a value.
            valueNext = o && o->valueName;
            out.push_back(a);
            continue;
        }
        for (size_t i = 1; i < a.size(); i++) {
            const Option *o = ShortOption(options, a[i]);
            if (!o || !o->valueName) {
                out.push_back(std::string("-") + a[i]);
                continue;
            }
            if (i + 1 == a.size()) {
                out.push_back(std::string("-") + a[i]);
                valueNext = true;
            } else if (o->oneCharacter) {
                // "-m5s" gives "-m5" here; i then skips the "5" and the loop goes on at "s".
                out.push_back(a.substr(i, 2).insert(0, "-"));
                i++;
                continue;
            } else {
                out.push_back(std::string("-") + a.substr(i));
            }
            break;
        }
    }
    return out;
}

/* How the option at argv[index] was written, without a value after "=". */
std::string Written(char **argv, int index)
{
    std::string text = argv[index];
    size_t equals = text.find('=');
    return text.rfind("--", 0) == 0 && equals != std::string::npos ? text.substr(0, equals) : text;
}

} // namespace

Parsed ParseOptions(const std::vector<std::string> &args, const std::vector<Option> &options,
                    std::vector<std::string> &operands)
{
    std::vector<Option> all = options;
    // Its take is empty, so the parsing loop must deal with HELP_CODE before it reaches the call.
    all.push_back({"help", 'h', nullptr, nullptr});
    std::vector<std::string> split = SplitBundles(args, all);
    // The pointers lead into program and split, so neither may change while argv is in use. The
    // final null is not counted in argc.
    std::vector<char *> argv;
    std::string program = "qel";
    argv.push_back(&program[0]);
    for (std::string &a : split)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    std::string shortOptions = ":"; /* a missing value is reported as ':' */
    std::vector<option> longOptions;
    for (size_t i = 0; i < all.size(); i++) {
        const Option &o = all[i];
        // An option without a letter is coded by its row: index 3 gets 259, and 259 - 256 finds it
        // again. The cast keeps a letter above 127 from turning negative.
        int code = o.shortName ? (unsigned char)o.shortName : int(LONG_ONLY_BASE + i);
        if (o.shortName)
            shortOptions += std::string(1, o.shortName) + (o.valueName ? ":" : "");
        if (o.longName)
            longOptions.push_back({o.longName, o.valueName ? required_argument : no_argument, nullptr, code});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    bool help = false;
    optind = 0; /* start afresh: several commands may parse in one run (tests) */
    opterr = 0;
    int argc = int(argv.size()) - 1;
    for (int code; (code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr)) != -1;) {
        if (code == ':') {
            const Option *o = optopt >= LONG_ONLY_BASE ? &all[size_t(optopt - LONG_ONLY_BASE)]
                                                       : ShortOption(all, char(optopt));
            std::string name = Written(argv.data(), optind - 1);
            throw UsageError(name + " needs " + (o ? o->valueName : "a value") + " after it");
        }
        if (code == '?') {
            std::string written = Written(argv.data(), optind - 1);
            std::string name = written.rfind("--", 0) == 0 ? written : std::string("-") + char(optopt);
            const Option *o = name.rfind("--", 0) == 0 ? LongOption(all, name.substr(2)) : nullptr;
            // getopt_long also reports '?' for a value given to an option that takes none:
            // "--help=x" is cut to "--help", which the table does have.
            if (o && !o->valueName)
                throw UsageError(name + " takes no value");
            throw UsageError("unknown option \"" + name + "\"" +
                             (name.rfind("--", 0) == 0 ? " (or an abbreviation of more than one)" : "") +
                             "; a name that begins with \"-\" goes after \"--\"");
        }
        if (code == HELP_CODE) {
            // Parsing goes on, so an unknown option after --help still throws.
            help = true;
            continue;
        }
        const Option &o = code >= LONG_ONLY_BASE ? all[size_t(code - LONG_ONLY_BASE)] : *ShortOption(all, char(code));
        // optarg is null for an option without a value, and a std::string must not be built from
        // null.
        o.take(o.valueName ? std::string(optarg) : std::string());
    }
    // getopt_long moves operands behind the options as it goes, so they are what remains from
    // optind on.
    for (int i = optind; i < argc; i++)
        operands.push_back(argv[size_t(i)]);
    return help ? Parsed::HELP : Parsed::RUN;
}

void ComplainOfUsage(const std::string &command, const std::string &text)
{
    std::fprintf(stderr, "qel %s: %s (see qel %s --help)\n", command.c_str(), text.c_str(), command.c_str());
}

} // namespace qel
