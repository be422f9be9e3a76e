#include "generator.h"

#include <algorithm>

namespace vendaro
{

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The characters that the command interpreter acts on outside quotes.
bool isSpecialToInterpreter(char c)
{
    return c == '&' || c == '|' || c == '<' || c == '>' || c == '^' || c == '(' || c == ')' ||
           c == '@' || c == '"';
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

QByteArray pageCommand(const QByteArray &target)
{
    const QByteArrayView word = trimmedBlanks(target);
    const bool plain = std::none_of(word.begin(), word.end(),
                                    [](char c) { return isBlank(c) || isSpecialToInterpreter(c); });
    // "cmd /c" drops the outer quotes (there are more than two, or the text
    // between names no program) and runs what is left as a command line.
    if (plain)
        return "cmd.exe /c \"start " + target + '"';
    // Inside quotes the interpreter acts on no character but the quote, and
    // start takes a quoted word whole; its first quoted word is the window's
    // title, hence the empty one.
    if (!word.contains('"'))
        return "cmd.exe /c \"start \"\" \"" + word.toByteArray() + "\"\"";
    // A quote of the target's own would end the quoted word: every special
    // character is escaped instead, so that the interpreter runs start alone.
    QByteArray escaped;
    for (const char c : word) {
        if (isSpecialToInterpreter(c))
            escaped += '^';
        escaped += c;
    }
    return "cmd.exe /c start \"\" " + escaped;
}

namespace
{

// The command line for a launch kind, behind the key's "="; none for NoAction.
bool appendCommand(QList<QByteArray> &lines, QByteArray line, LaunchKind kind,
                   const QByteArray &target)
{
    switch (kind) {
    case LaunchKind::RunProgram:
        line += target;
        break;
    case LaunchKind::ShowPage:
        line += pageCommand(target);
        break;
    case LaunchKind::ShowMessage:
        line += "msg * " + target;
        break;
    case LaunchKind::NoAction:
    default:
        return false;
    }
    lines.append(line);
    return true;
}

} // namespace

QList<QByteArray> buildInfLines(const WizardAnswers &answers)
{
    QList<QByteArray> lines;
    lines.append("[autorun]");
    appendCommand(lines, "Open=", answers.launchKind, answers.launchTarget);
    lines.append("Icon=" + answers.iconFile);
    lines.append("Action=" + answers.actionText);
    lines.append("Label=" + answers.mediumLabel);
    if (answers.customEntry) {
        lines.append("Shell\\Option1=" + answers.customName);
        appendCommand(lines, "Shell\\Option1\\Command=", answers.customKind, answers.customTarget);
    }
    return lines;
}

QByteArray buildInfText(const WizardAnswers &answers)
{
    QByteArray text;
    for (const QByteArray &line : buildInfLines(answers))
        text += line + "\r\n";
    return text;
}

} // namespace vendaro
