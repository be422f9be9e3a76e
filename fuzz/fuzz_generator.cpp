// buildInfLines on answers made from the input bytes. Properties: the first
// line is "[autorun]"; there are 4 lines, one more when the program starts
// something, and with the custom entry one more, or two when that entry
// starts something. When no text holds a line break, the INI reader reads
// each plain text (no zero byte, no blank at either end, not in quotes) back
// from the lines joined with CR LF, as the Edit command does.
#include "check.h"

#include "wizard/generator.h"
#include "wizard/inireader.h"

#include <QByteArray>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

using namespace vendaro;

namespace
{

QByteArray text(FuzzedDataProvider &input)
{
    const std::string bytes = input.ConsumeRandomLengthString(300);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

LaunchKind launchKind(FuzzedDataProvider &input)
{
    return LaunchKind(input.ConsumeIntegralInRange<int>(-1, 2));
}

bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

// A text the INI reader gives back unchanged.
bool plain(const QByteArray &text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (text.contains('\0') || hasLineBreak(text))
        return false;
    if (!text.isEmpty() && (blank(text.front()) || blank(text.back())))
        return false;
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                        text.back() == text.front();
    return !quoted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    WizardAnswers answers;
    answers.launchKind = launchKind(input);
    answers.customEntry = input.ConsumeBool();
    answers.customKind = launchKind(input);
    answers.launchTarget = text(input);
    answers.iconFile = text(input);
    answers.actionText = text(input);
    answers.mediumLabel = text(input);
    answers.customName = text(input);
    answers.customTarget = text(input);

    const QList<QByteArray> lines = buildInfLines(answers);
    const qsizetype expected =
        4 + (answers.launchKind != LaunchKind::NoAction ? 1 : 0) +
        (answers.customEntry ? 1 + (answers.customKind != LaunchKind::NoAction ? 1 : 0) : 0);
    FUZZ_CHECK(lines.size() == expected);
    FUZZ_CHECK(lines.first() == "[autorun]");

    for (const QByteArray *answer :
         {&answers.launchTarget, &answers.iconFile, &answers.actionText, &answers.mediumLabel,
          &answers.customName, &answers.customTarget}) {
        if (hasLineBreak(*answer))
            return 0;
    }
    const QByteArray document = lines.join("\r\n") + "\r\n";
    const auto readsBack = [&](QByteArrayView key, const QByteArray &value) {
        return !plain(value) || IniReader::valueIn(document, "autorun", key) ==
                                    value.left(IniReader::MaxValueLength);
    };
    FUZZ_CHECK(readsBack("Icon", answers.iconFile));
    FUZZ_CHECK(readsBack("Action", answers.actionText));
    FUZZ_CHECK(readsBack("Label", answers.mediumLabel));
    if (answers.customEntry)
        FUZZ_CHECK(readsBack("Shell\\Option1", answers.customName));
    return 0;
}
