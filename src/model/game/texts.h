/*
 * Supplies the fixed wording and a few column numbers as compile-time constants, so nothing has to
 * be loaded or initialised before they are used. The title code treats its name, banner, rising
 * word and version here as defaults, taken one by one where the author's texts give no value.
 * Longer prose is stored as arrays of lines already broken to screen width. The views point into
 * string literals, so they stay valid for the whole run.
 */
#pragma once
// The game's own words: every text the game flow writes, in one place.
#include <array>
#include <string_view>

namespace lumavorn::texts {

// Title sequence.
inline constexpr std::string_view FirstName = " Dorian";
// The closing blank is part of the contract: wordsOf() cuts exactly one character from the end,
// and slideLeft() adds a blank again to wipe the trail. Without it the name would lose its last
// letter. FirstName mirrors this with a leading blank.
inline constexpr std::string_view Surname = "Vlask ";
// drawTitle() writes this at the literal column 36, which centres nine characters on 80 columns;
// another length needs another column.
inline constexpr std::string_view Presents = "Presents:";
// wordsOf() drops the leading blank and appends the first two characters of the right half: " LU"
// and "MA " give "LUMA". assemble() then splits the word again at half its length.
inline constexpr std::string_view BannerLeft1 = " LU";
// Only the first two characters are taken, so a longer half would be cut short.
inline constexpr std::string_view BannerRight1 = "MA ";
// The second word goes on row 11, below the first. An author's banner replaces both words
// together.
inline constexpr std::string_view BannerLeft2 = " VO";
inline constexpr std::string_view BannerRight2 = "RN ";
// rise() moves this from row 23 up to row 12, blanking the row beneath at each step.
inline constexpr std::string_view Trivia = "Trivia";
inline constexpr std::string_view SixBlanks = "      ";
// Drawn on row 14 only after the rising word has passed, since its blanks could wipe it. The
// credits heading and instructions spell out the version separately.
inline constexpr std::string_view Version = "Version 2.1";
// showTitle() turns sound on only for "Y" or "y"; any other key means off.
inline constexpr std::string_view SoundQuestion = "Do you want sound?";

// Notes after the title.
inline constexpr std::string_view MusicCreditNote =
    "Note: The Luma Vorn theme was arranged for the PC speaker by Dorian Vlask.";
inline constexpr std::string_view SoundToggleNote =
    "Note: Sound may be toggled on and off with F3 or Ctrl-S.";
inline constexpr std::string_view PressEnterToContinue = "Press enter to continue";
inline constexpr std::string_view DataFileIsEmpty = "Data file is empty";

// Credits screen.
inline constexpr std::string_view CreditsHeading =
    "         Luma Vorn Trivia v2.1, a game created by Dorian Vlask";
inline constexpr std::array<std::string_view, 7> CreditsProse = {
    "  Here is another freely distributable program from me, and in my",
    "opinion the best one yet, now made available to you.  I have loved",
    "the Luma Vorn saga for as long as I can remember, and I always",
    "wanted to write a program about it.  I hope you know your Luma Vorn",
    "trivia, because some of these questions are very hard!  Enjoy the",
    "game, share it with your friends (or enemies), post it on your BBS",
    "and do what you like with it, but do not take it apart or tamper.",
};

inline constexpr std::string_view Signature = "Dorian Vlask";
inline constexpr int SignatureColumn = 46;
inline constexpr std::string_view PleaseWaitForMusic = "Please Wait For Music To End";
// Five longer than the 28-character wait message, so it covers that message when written from the
// same column.
inline constexpr std::string_view WaitLineEraser =
    "                                 ";  // 33 blanks

// Appeal screen.
inline constexpr std::array<std::string_view, 11> AppealProse = {
    "  As always, I am happy to accept donations for my programs.  I",
    "worked long and hard on this one, and any amount you send would be",
    "greatly appreciated.  If you cannot afford to send money, or if",
    "you think this program is not worth any (in which case you would",
    "not be using it), please go on using it and giving it away free of",
    "charge.  Anyone who donates 10 dollars or more will receive the",
    "next update on disk.  For now the update comes on 3.5-inch disks",
    "only; 5.25-inch disks are available by special request, if you",
    "ask for them when you send your donation.  I read every letter",
    "that I receive, and I answer as many of them as I possibly can.",
    "Thank you very much!",
};

inline constexpr std::string_view AddressLabel = "ADDRESS:";
inline constexpr int AddressColumn = 46;
inline constexpr std::array<std::string_view, 3> Address = {
    "Dorian Vlask",
    "42 Nowhere-in-Particular Lane",
    "Imaginary Falls, ZZ 00000",
};
inline constexpr std::string_view InstructionsQuestion = "Would you like instructions (Y or N)?";

// Instructions screen.
inline constexpr std::string_view InstructionsHeading =
    "                  INSTRUCTIONS FOR LUMA VORN TRIVIA";
// The longest line has 78 characters, which still fits an 80-column row.
inline constexpr std::array<std::string_view, 21> InstructionsProse = {
    "  This game is based on the first Luma Vorn television series and on the",
    "franchise's films.  Some of the questions are easy, others are quite hard.",
    "The program picks questions at random from the data files that come with it,",
    "shows you each question and asks you for an answer.  It then checks your",
    "answer against the possible correct answers and keeps your score.  Each",
    "question has at most four acceptable answers, which should cover most of the",
    "ways of giving the right answer, so make your answers as concise as you can",
    "while keeping them complete.  Where an answer contains a number, several ways",
    "of typing it are accepted: in digits, as a word or in Roman numerals, as far",
    "as four answers allow.  The number in digits is always accepted, so when in",
    "doubt, type digits.  You may type in upper or lower case, and blanks after",
    "your answer do not matter.  After each question you may go on to the next one",
    "or type END to see your score.  Your rating depends on how many questions you",
    "answered correctly, so play at least eleven questions for a real verdict.",
    "  New in version 2.1: the game is faster.  Sound can be switched on and off",
    "with F3 or Ctrl-S.  The background and foreground colours can be changed with",
    "F1 and F2 or with Ctrl-B and Ctrl-F; the new colours will not look right",
    "everywhere until the screen is next cleared.  Everything else is as before.",
    "  The 200 questions and answers come from various reliable sources, among them",
    "the Starlane Companion, the Vorn Quiz Deck board game, the Luma Vorn Almanac,",
    "other published trivia games and reference books, and the author himself.",
};

inline constexpr std::string_view PressAnyKey = "Press any key to continue.";

}  // namespace lumavorn::texts
