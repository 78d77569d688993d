/*
 * Answers three kinds of question about the state held in a ShellContext: which words can complete
 * the text being typed, how high a named setting stands, and which target opens a calendar day.
 * The methods are const, don't call each other and need no order. Suggestions and calendar days
 * come back as "shell:" target strings for the caller to attach to something clickable. When there
 * is nothing to offer, the result is an empty list, a zero or no value, and no error is raised.
 */
#include "hv/applications/desktop_scene/shared/shell_context.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "hv/applications/desktop_scene/shared/calendar_date.hpp"
#include "hv/base/ascii.hpp"

namespace hv::applications::desktop_scene::shared {

namespace {

// The words the phone keyboards complete, in the order they are offered.
constexpr auto suggestion_words = std::to_array<std::string_view>({
    "the", "be", "to", "of", "and", "a", "in", "that", "have", "it", "for", "not", "on", "with", "he", "as",
    "you", "do", "at", "this", "but", "his", "by", "from", "they", "we", "say", "her", "she", "or", "an",
    "will", "my", "one", "all", "would", "there", "their", "what", "so", "up", "out", "if", "about", "who",
    "get", "which", "go", "me", "when", "make", "can", "like", "time", "no", "just", "him", "know", "take",
    "people", "into", "year", "your", "good", "some", "could", "them", "see", "other", "than", "then", "now",
    "look", "only", "come", "its", "over", "think", "also", "back", "after", "use", "two", "how", "our",
    "work", "first", "well", "way", "even", "new", "want", "because", "any", "these", "give", "day", "most",
    "us", "is", "was", "are", "were", "has", "had", "been", "did", "said", "am", "thanks", "thank", "please",
    "sorry", "hello", "hi", "hey", "yes", "okay", "sure", "great", "meeting", "calendar", "email", "message",
    "project", "report", "review", "schedule", "today", "tomorrow", "yesterday", "morning", "afternoon",
    "evening", "week", "weekend", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday",
    "sunday", "january", "february", "march", "april", "may", "june", "july", "august", "september",
    "october", "november", "december", "document", "file", "folder", "draft", "send", "reply", "forward",
    "attached", "attachment", "update", "question", "answer", "team", "lunch", "coffee", "call", "later",
    "soon", "again", "maybe", "really", "right", "left", "next", "last", "before", "should", "need", "help",
    "let", "find", "open", "close", "save", "share", "search", "note", "notes", "number", "phone", "address",
    "home", "office", "company", "customer", "invoice", "payment", "budget", "plan", "launch", "release",
    "deadline", "agenda", "minutes", "summary", "follow", "following", "information", "important",
    "available", "possible", "problem", "issue", "ticket", "fix", "change", "changes", "reviewed", "approve",
    "approved", "confirm", "confirmed", "cancel", "cancelled", "delay", "delayed", "happy", "birthday",
    "love", "nice", "cool", "awesome", "done", "ready", "working", "wondering", "interested", "discuss",
    "discussion", "quick", "quickly",
});

// The apostrophe counts as a letter so that a contraction stays one word. A digit, space or
// punctuation mark ends the word.
bool is_word_character(char c) { return ascii::is_alpha(c) || c == '\''; }

} // namespace

// Takes the last word of the entry text and looks for longer list words that begin with it. Each
// result pairs the whole word as title with a target that inserts only the missing letters.
std::vector<Bookmark> ShellContext::suggestions(std::size_t limit) const
{
    // 1. Only while a field takes text.
    std::vector<Bookmark> found;
    if (!text_entry || entry_text.empty())
        return found;

    // 2. The word at the end of the text.
    auto start = entry_text.size();
    // Walks back from the end. For "see you tom" it stops at index 8, just after the second space,
    // which leaves "tom".
    while (start > 0 && is_word_character(entry_text[start - 1]))
        --start;
    // If the text ends in a space, start still equals the size and the view is empty, so nothing
    // is suggested between words.
    std::string_view typed = std::string_view(entry_text).substr(start);
    if (typed.empty())
        return found;

    // 3. Compared in lower case; a capital first letter carries over.
    auto word = ascii::to_lower(typed);
    bool capitalised = ascii::is_upper(typed.front());

    // 4. and 5. Longer words that start with it, in list order.
    for (auto candidate : suggestion_words) {
        // Tested before adding, so a limit of 0 gives an empty list.
        if (found.size() >= limit)
            break;
        // A candidate of equal length is the typed word itself and would leave nothing to insert.
        if (candidate.size() <= word.size() || !candidate.starts_with(word))
            continue;
        std::string title(candidate);
        // Only the title needs the capital: the inserted part starts after the typed letters, so
        // it never holds the first one.
        if (capitalised)
            title.front() = ascii::to_upper(title.front());
        // Typing "Tom" gives the title "Tomorrow" and the target "shell:insert:orrow ". The space
        // at the end is part of the target and closes the word.
        found.push_back(Bookmark { std::move(title), fmt::format("shell:insert:{} ", candidate.substr(word.size())) });
    }
    return found;
}

std::uint8_t ShellContext::level(std::string_view name) const
{
    if (name == "volume")
        return settings.volume;
    if (name == "brightness")
        return settings.brightness;
    // An unknown name reads the same as a setting at 0, so callers can't tell the two apart.
    return 0;
}

// Turns a day number of the month shown in the flyout into a launch target, or nothing if that day
// can't be opened. With the flyout on October 2026, day 5 gives
// "shell:launch:calendar/2026-10-05".
std::optional<std::string> ShellContext::open_day(std::uint32_t day) const
{
    // 1. The calendar must be installed (an empty list installs everything).
    if (!installed.empty() && std::ranges::find(installed, "calendar") == installed.end())
        return std::nullopt;

    // 2. The flyout's month.
    auto month = CalendarDate::shifted_months(clock, month_offset);

    // 3. A day of that month, 4. from the world's first day on.
    if (day < 1 || day > month.days)
        return std::nullopt;
    // Compares year, then month, then day. 16 September 2026 is refused, the 17th is accepted, and
    // so is each valid day of a later month.
    bool from_first_day = month.year > 2026 || (month.year == 2026 && month.month > 9)
        || (month.year == 2026 && month.month == 9 && day > 16);
    if (!from_first_day)
        return std::nullopt;

    // 5. The calendar application opened on that day.
    return fmt::format("shell:launch:calendar/{:04}-{:02}-{:02}", month.year, month.month, day);
}

} // namespace hv::applications::desktop_scene::shared
