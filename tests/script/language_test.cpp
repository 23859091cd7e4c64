/*
 * Checks how the user's language is taken from the environment and what depends on it: the %%L
 * tag, the tags that match it, the IfLanguage condition and the choice among a script's Messages
 * blocks. Each case holds a Locale object while it runs, which sets the three variables and puts
 * them back at the end of the loop's body. One process goes through many locales, so a language
 * remembered from the first case would fail the later ones.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "run/run_state.h"
#include "script/language.h"
#include "script/script.h"
#include "script/stand_ins.h"
#include "script/tokens.h"

namespace {

/* The locale's variables as a test sets them (null: unset), put back after. */
class Locale {
public:
    Locale(const char *all, const char *messages, const char *lang)
    {
        // Must be in the order of names, since both are walked with the same index.
        const char *values[] = {all, messages, lang};
        for (int i = 0; i < 3; i++) {
            const char *was = getenv(names[i]);
            // The text is copied before the variable is changed, because the pointer from getenv
            // need not stay valid after setenv. A null entry means the variable was unset, which
            // differs from set but empty.
            saved[i] = was ? std::make_unique<std::string>(was) : nullptr;
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
    }
    ~Locale()
    {
        for (int i = 0; i < 3; i++)
            if (saved[i])
                setenv(names[i], saved[i]->c_str(), 1);
            else
                unsetenv(names[i]);
    }

private:
    const char *names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::unique_ptr<std::string> saved[3];
};

struct LanguageCase {
    // Null leaves the variable unset and "" sets it to nothing; a case can use either to let the
    // next variable decide.
    const char *all, *messages, *lang;
    const char *tag;                    /* what %%L gives */
    std::vector<const char *> matching; /* tags IfLanguage takes */
    std::vector<const char *> other;    /* and tags it does not */
};

// LC_ALL goes before LC_MESSAGES, and that before LANG, with empty ones passed over. The encoding
// and modifier are dropped and the underscore becomes a hyphen, so de_DE.UTF-8@euro gives de-DE.
// C, POSIX and no setting at all give en. A tag matches as the whole or as the language alone, in
// any case and with either separator, but not as a mere piece: d and de-DEX both fail for de-DE.
const LanguageCase languageCases[] = {
    {nullptr, nullptr, "de_DE.UTF-8@euro", "de-DE", {"de", "DE-de", "de_DE"}, {"de-AT", "d", "fr", "de-DEX"}},
    {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr-FR", {"fr", "fr-FR"}, {"de"}},
    {"el_GR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "el-GR", {"el"}, {"fr", "de"}},
    {"", "", "pt_BR", "pt-BR", {"pt", "pt-br"}, {"pt-PT"}},
    {nullptr, nullptr, "C.UTF-8", "en", {"en"}, {"C"}},
    {nullptr, nullptr, "POSIX", "en", {"en"}, {}},
    {nullptr, nullptr, nullptr, "en", {"en"}, {""}},
};

TEST(Language, TheTagOfTheUsersLanguageAndTheTagsThatNameIt)
{
    for (const LanguageCase &c : languageCases) {
        Locale locale(c.all, c.messages, c.lang);
        EXPECT_STREQ(GetToken("%%L", 0), c.tag) << c.lang;
        for (const char *tag : c.matching)
            EXPECT_TRUE(LanguageMatches(tag)) << c.tag << " " << tag;
        for (const char *tag : c.other)
            EXPECT_FALSE(LanguageMatches(tag)) << c.tag << " " << tag;
    }
}

TEST(Language, IfLanguageRunsItsBlockForAnyOfItsTagsAndElseOtherwise)
{
    // fr_CA is taken by the bare fr, and de_AT by the second tag. de_DE fits neither, as de-AT
    // asks for that region, so Else runs. An IfLanguage without tags is false for every language
    // here.
    const char *script = "Setup\n{\nIfLanguage fr, de-AT\n{\na=1\n}\nElse\n{\nb=1\n}\n"
                         "IfLanguage\n{\nc=1\n}\n}\n";
    struct {
        const char *lang;
        int a, b;
    } cases[] = {{"de_AT.UTF-8", 1, 0}, {"fr_CA.UTF-8", 1, 0}, {"de_DE.UTF-8", 0, 1}};
    for (const auto &c : cases) {
        Locale locale(nullptr, nullptr, c.lang);
        ResetStandIns();
        RunScriptText(script);
        EXPECT_EQ(GetVariable("a"), c.a) << c.lang;
        EXPECT_EQ(GetVariable("b"), c.b) << c.lang;
        EXPECT_EQ(GetVariable("c"), 0) << c.lang;
    }
}

TEST(Language, AMessageComesFromTheBlockOfTheWholeTagThenTheLanguageThenEveryLanguage)
{
    // For de_AT the DE_at block wins over de, and over the later de-AT block, as the first of two
    // equal tags counts. NotAVolume is missing there, so it comes from de, where its name is
    // written in small letters. de_CH has no block of its own and falls back to de, and fr_FR to
    // the block without a tag.
    const char *script = "Setup\n{\n}\n"
                         "Messages:\n{\nDamagedInstaller \"every\"\nNotAVolume every\n}\n"
                         "Messages:de\n{\nDamagedInstaller \"Deutsch\"\nnotavolume \"%%A ist kein Teil\"\n}\n"
                         "messages:DE_at\n{\nDamagedInstaller \"Österreich\"\n}\n"
                         "Messages:de-AT\n{\nDamagedInstaller \"second\"\n}\n";
    struct {
        const char *lang, *name, *text; /* null: the module's own */
    } cases[] = {
        {"de_AT.UTF-8", "DamagedInstaller", "Österreich"},
        {"de_AT.UTF-8", "NotAVolume", "/tmp/setup ist kein Teil"},
        {"de_CH.UTF-8", "DamagedInstaller", "Deutsch"},
        {"fr_FR.UTF-8", "DamagedInstaller", "every"},
        {"fr_FR.UTF-8", "NoVolumeName", nullptr},
    };
    ResetStandIns();
    // Gives %%A its text; the expected message shows it with forward slashes.
    strcpy(modulePath, "\\tmp\\setup");
    RunScriptText(script);
    // An arbitrary position that the lookups must leave as it is, although they search the same
    // script text.
    scriptPos = 7;
    for (const auto &c : cases) {
        Locale locale(nullptr, nullptr, c.lang);
        const char *text = ScriptMessage(c.name);
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.lang << " " << c.name;
        else
            EXPECT_EQ(text, nullptr) << c.lang << " " << c.name;
    }
    EXPECT_EQ(scriptPos, 7u) << "the script reads on where it was";
}

} // namespace
