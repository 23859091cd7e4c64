/*
 * The user's interface language, for the script: the condition
 * IfLanguage, the sequence %%L, and the texts a script's Messages blocks
 * give the module's own messages in that language.
 */
#ifndef QEL_SCRIPT_LANGUAGE_H
#define QEL_SCRIPT_LANGUAGE_H

enum { LANGUAGE_SIZE = 32 };

/* The header of a block of the module's messages: Messages:TAG, or
   Messages: for every language. */
#define MESSAGES_BLOCK "Messages"

/* 1 when the language tag names the user's language: the same tag, or its
   language alone (de for de-CH), letter case and - or _ aside. */
int LanguageMatches(const char *tag);

/*
 * The text the script gives the module's message of that name, expanded
 * (at most 259 characters) in the token ring, or null: its line "name text" in the block
 * "Messages:TAG" for the user's language (the whole tag before the
 * language alone), else in the block "Messages:". Read, never run, so that
 * a message shown before the script runs (a damaged installer) can be the
 * author's too.
 */
const char *ScriptMessage(const char *name);

#endif
