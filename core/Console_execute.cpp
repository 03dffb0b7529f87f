// The line interpreter of the console.
#include "core/Console.h"

#include "core/Log.h"
#include "core/VFS.h"
#include "game/Root.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// The ">>" switches delete and then append to a file in the write folder, and lines
// also come from ".cfg" files that may be exchanged: only a plain ".txt" or ".log" name
// is taken, so a line can never truncate the settings, a save, an archive or the
// running log (whose name the file system matches in any case).
bool IsPlainOutputName(const String& name)
{
    if (name.FindChar('\\') >= 0 || name.FindChar('/') >= 0 || name.FindChar(':') >= 0 ||
        name.Find("..") >= 0)
        return false;
    String lower(name);
    lower.ToLower();
    String logName(kLogFileName);
    logName.ToLower();
    const int32_t dot = lower.FindLastChar('.');
    if (dot <= 0 || lower == logName)
        return false;
    const String extension = lower.Mid(dot + 1, lower.GetLength() - dot - 1);
    return extension == "txt" || extension == "log";
}

const char* KindNameOrEmpty(int32_t kind)
{
    const char* name = ConsoleArgKindName(kind);
    return name != nullptr ? name : "";
}
} // namespace

// What the scan of one command of a line has found so far.
struct Console::LineScan
{
    enum class State
    {
        Name,
        Arguments,
        Unknown,
        OutputFile,
    };

    LineScan() = default;
    ~LineScan() { args.DeleteAll(); }
    LineScan(const LineScan&) = delete;
    LineScan& operator=(const LineScan&) = delete;

    State state = State::Name;
    // The first word as written.
    String name;
    ConsoleCommandEntry* entry = nullptr;
    IndexedList<ConsoleArg> args;
    // Words beyond the last spec: the first is only counted, the second is an error.
    int32_t extraCount = 0;
    bool usage = false;
    // The scan ends early: an output file was named or an argument failed.
    bool stopped = false;
    // The line runs nothing, not even what follows a ';'.
    bool abandoned = false;
};

int Console::Execute(const String& line, int fromConfig, int noHistory)
{
    // Commands chained with ';' run one after another; each part is run as a line of its own.
    String current(line);
    for (;;)
    {
        String rest;
        bool hasRest = false;
        const int result = ExecuteOne(current, fromConfig, noHistory, rest, hasRest);
        if (!hasRest)
            return result;
        current = rest;
    }
}

void Console::ExecuteF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_buffer, sizeof(m_buffer), format, args);
    va_end(args);
    // The line is copied out, since whatever it runs prints through the same buffer.
    Execute(String(m_buffer), 1, 0);
}

int Console::ExecuteOne(const String& line, int fromConfig, int noHistory, String& rest, bool& hasRest)
{
    m_outputFileName = "";
    m_mute = 0;
    if (fromConfig == 0 && noHistory == 0)
        m_history.Add(line);

    // The appended blank ends the last word.
    String text(line);
    text.TrimChar(' ');
    text.Append(" ");

    LineScan scan;
    const char* chars = text.c_str();
    const int32_t length = text.GetLength();
    bool insideQuotes = false;
    int32_t wordStart = 0;
    int32_t semicolon = -1;
    for (int32_t i = 0; i < length && !scan.stopped; ++i)
    {
        const char c = chars[i];
        const bool endsWord = insideQuotes ? c == '"' : (c == ';' || IsConsoleSeparator(c));
        if (!endsWord)
            continue;
        HandWord(scan, text.Mid(wordStart, i - wordStart), insideQuotes);
        wordStart = i + 1;
        if (!insideQuotes && c == ';')
        {
            if (!scan.stopped)
                semicolon = i;
            break;
        }
        insideQuotes = c == '"' ? !insideQuotes : false;
    }

    if (scan.abandoned || scan.name.IsEmpty())
        return 0;

    int result = 0;
    if (scan.entry != nullptr)
    {
        if (!m_outputFileName.IsEmpty())
        {
            // The command's output starts a new file.
            if (VFS* vfs = Root::GetVFS())
                vfs->Delete(m_outputFileName.c_str());
        }
        if (scan.usage)
        {
            PrintUsage(*scan.entry);
        }
        else if (scan.entry->CheckArgs(scan.args) && scan.extraCount == 0)
        {
            result = scan.entry->Run(*this, scan.args);
        }
        else
        {
            PrintIllegalCount(*scan.entry, scan.args.GetCount() + scan.extraCount);
            PrintUsage(*scan.entry);
        }
    }
    else if (scan.args.GetCount() > 0 && fromConfig != 0)
    {
        // A ".cfg" line may name a variable that registers later; its values wait for it.
        String source = text.Left(semicolon >= 0 ? semicolon : length);
        source.TrimChar(' ');
        StorePendingValues(scan, source, fromConfig);
    }

    if (semicolon >= 0 && semicolon + 1 < length)
    {
        rest = text.Mid(semicolon + 1, length - semicolon - 1);
        hasRest = true;
    }
    return result;
}

void Console::StorePendingValues(LineScan& scan, const String& source, int fromConfig)
{
    // Quoting each value may make the written line longer than the one the values came
    // from; then that line is written back as it came. Values that no line written whole
    // gives back are refused: those of a line too long itself, or of one that leaves
    // values of an earlier line behind its own.
    if (source.GetLength() > kConsoleLineLimit)
    {
        PrintValueTooLong(scan.name);
        return;
    }
    ConsoleVariable* variable = GetOrCreateVariable(scan.name.c_str());
    if (!variable->LineFitsWith(scan.args, 0) && variable->GetValues().GetCount() > scan.args.GetCount())
    {
        PrintValueTooLong(scan.name);
        return;
    }
    variable->SetValues(scan.args, 0);
    variable->SetSourceLine(source);
    variable->SetHasValues(fromConfig);
}

void Console::HandWord(LineScan& scan, const String& word, bool quoted)
{
    switch (scan.state)
    {
    case LineScan::State::Name:
        if (word.IsEmpty())
            return;
        scan.name = word;
        scan.entry = FindEntry(word.c_str());
        if (scan.entry == nullptr)
        {
            Print("@tab@</color:1 .2 .2/>command not found: </color:1 1 .1/>'%s'", word.c_str());
            scan.state = LineScan::State::Unknown;
        }
        else
        {
            scan.state = LineScan::State::Arguments;
        }
        return;

    case LineScan::State::OutputFile:
        if (!word.IsEmpty())
            TakeOutputFileName(scan, word);
        return;

    case LineScan::State::Arguments:
    case LineScan::State::Unknown:
        if (word.IsEmpty() && !quoted)
            return;
        if (!quoted)
        {
            if (word == ">>")
            {
                scan.state = LineScan::State::OutputFile;
                return;
            }
            if (word == ">>>")
            {
                m_mute = 1;
                scan.state = LineScan::State::OutputFile;
                return;
            }
            if (word == "/?")
            {
                scan.usage = true;
                return;
            }
        }
        if (scan.usage)
            return;
        if (scan.state == LineScan::State::Unknown)
        {
            auto* arg = new ConsoleArg(ConsoleArgSpec());
            arg->SetString(word);
            scan.args.Append(arg);
            return;
        }
        AcceptArgument(scan, word);
        return;
    }
}

void Console::AcceptArgument(LineScan& scan, const String& word)
{
    const ConsoleCommandEntry& entry = *scan.entry;
    const ConsoleArgList& specs = entry.GetArgs();
    const int32_t position = scan.args.GetCount();

    if (position < specs.GetCount())
    {
        const ConsoleArgSpec& spec = specs.GetSpec(position);
        auto* arg = new ConsoleArg(spec);
        arg->SetString(word);
        if (arg->FitsKind(spec.GetKind()))
        {
            arg->ConvertTo(spec.GetKind());
            scan.args.Append(arg);
            return;
        }
        delete arg;
        if (spec.GetKind() == kConsoleInt || spec.GetKind() == kConsoleFloat)
        {
            Print(
                "@tab@cmd </color:1 1 .1/>'%s' arg </color:1 1 .1/>#%d</color:1 .2 .2/>; cannot convert from "
                "</color:1 1 .1/>'%s'</color:1 .2 .2/> to type </color:1 1 .1/><%s></color:1 .2 .2/>",
                entry.GetName().c_str(), position + 1, word.c_str(), KindNameOrEmpty(spec.GetKind()));
        }
    }
    else if (scan.extraCount == 0)
    {
        // One word too many is only counted; the check after the scan reports it.
        scan.extraCount = 1;
        return;
    }

    PrintIllegalCount(entry, position);
    PrintUsage(entry);
    scan.stopped = true;
    scan.abandoned = true;
}

void Console::TakeOutputFileName(LineScan& scan, const String& word)
{
    scan.stopped = true;
    if (IsPlainOutputName(word))
    {
        m_outputFileName = word;
        return;
    }
    m_mute = 0;
    Print(
        "@tab@</color:1 .2 .2/>output file refused: </color:1 1 .1/>'%s'</color:1 .2 .2/>; only a plain "
        "</color:1 1 .1/>.txt</color:1 .2 .2/> or </color:1 1 .1/>.log</color:1 .2 .2/> file name is allowed",
        word.c_str());
    scan.abandoned = true;
}

void Console::PrintIllegalCount(const ConsoleCommandEntry& entry, int32_t passed)
{
    Print("@tab@</color:1 1 .1/>'%s'</color:1 .2 .2/>: illegal number of arguments: required "
          "</color:1 1 .1/>%d</color:1 .2 .2/>, but passed </color:1 1 .1/>%d</color:1 .2 .2/>",
          entry.GetName().c_str(), entry.GetArgs().GetCount(), passed);
}

void Console::PrintUsage(const ConsoleCommandEntry& entry)
{
    Print("</color:1 1 .1/>usage:");
    String line("@tab@");
    line.Append(entry.GetName().GetString());
    const ConsoleArgList& specs = entry.GetArgs();
    for (int32_t i = 0; i < specs.GetCount(); ++i)
    {
        const ConsoleArgSpec& spec = specs.GetSpec(i);
        const bool required = spec.IsRequired() != 0;
        line.Append(required ? " <" : " [");
        line.Append(KindNameOrEmpty(spec.GetKind()));
        if (!spec.GetName().IsEmpty())
        {
            line.Append(" '");
            line.Append(spec.GetName());
            line.Append("'");
        }
        line.Append(required ? ">" : "]");
    }
    Print("%s", line.c_str());
}

void Console::PrintValueTooLong(const String& name)
{
    Print("@tab@</color:1 .2 .2/>value too long: </color:1 1 .1/>'%s'</color:1 .2 .2/>; a line holds at most "
          "</color:1 1 .1/>%d</color:1 .2 .2/> characters",
          name.c_str(), kConsoleLineLimit);
}

void Console::PrintValueLine(ConsoleCommandEntry& entry)
{
    String line;
    line.Format("@tab@</color:1 1 .1/>%s: ", entry.GetName().c_str());
    IndexedList<ConsoleArg>& values = entry.GetVariable()->GetValues();
    const ConsoleArgList& specs = entry.GetArgs();
    for (int32_t i = 0; i < values.GetCount() && i < specs.GetCount(); ++i)
    {
        const ConsoleArg& value = *values.GetItem(i);
        switch (specs.GetSpec(i).GetKind())
        {
        case kConsoleInt:
            line.AppendFormat("%d ", value.GetInt());
            break;
        case kConsoleFloat:
            line.AppendFormat("%.4f ", static_cast<double>(value.GetFloat()));
            break;
        case kConsoleBool:
            line.Append(value.GetBool() ? "TRUE " : "FALSE ");
            break;
        case kConsoleString:
            line.AppendFormat("'%s' ", value.ToString().c_str());
            break;
        default:
            break;
        }
    }
    Print("%s", line.c_str());
}
