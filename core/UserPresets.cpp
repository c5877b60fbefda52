/*
 * Reads and writes a plug-in's user presets, which are XML files of parameter values in a
 * "Presets" folder under the plug-in's own folder in the user data folder. Reading goes through
 * parse, which screens the raw bytes and text before handing them to JUCE's XML parser; read then
 * checks the root type and format version and gathers id/value pairs. Writing stamps the format
 * version, writes to a hidden temporary file and moves it over the target only once its size
 * matches. Names are cleaned by storedNameFor and vetted by checkStoredName before a save.
 */
#include "UserPresets.h"

#include "ParameterFactory.h"
#include "StateManager.h"
#include "UserDataFolder.h"

#include <algorithm>
#include <cmath>

namespace kelm::core
{
namespace
{
    // Counts every '<' byte, including ones inside comments or text, as an upper bound on the
    // elements, before the bytes are decoded or parsed.
    bool hasTooManyTags (const juce::MemoryBlock& bytes)
    {
        const auto* text = static_cast<const char*> (bytes.getData());
        return std::count (text, text + bytes.getSize(), '<') > UserPresets::maxTags;
    }

    // Markup that a preset never holds and that JUCE's parser never finishes: entities declared
    // in a document type may refer to themselves, and a processing instruction followed by text
    // inside an element makes it loop for ever.
    bool hasMarkupThatHangsTheParser (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        // Skips a leading XML declaration so that its own "<?" does not count: "<?xml
        // version="1.0"?><PARAMS>" passes, while "<PARAMS><?x?>" is refused.
        const auto afterDeclaration = trimmed.startsWith ("<?xml") ? trimmed.fromFirstOccurrenceOf ("?>", false, false)
                                                                   : trimmed;
        return text.containsIgnoreCase ("<!DOCTYPE") || afterDeclaration.contains ("<?");
    }

    juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

    juce::Result parse (const juce::File& file, const juce::String& name, std::unique_ptr<juce::XmlElement>& xml)
    {
        if (! file.existsAsFile())
            return juce::Result::fail (quoted (name) + " is no longer in the preset folder.");

        juce::FileInputStream input (file);
        if (! input.openedOk())
            return juce::Result::fail (quoted (name) + " cannot be opened.");

        const auto damaged = juce::Result::fail (quoted (name) + " is damaged or not a preset file.");
        juce::MemoryBlock bytes;
        // Asks for one byte more than the limit, so an oversized file shows by its size without
        // being read in full.
        input.readIntoMemoryBlock (bytes, static_cast<ssize_t> (UserPresets::maxFileBytes + 1));
        if (bytes.getSize() > UserPresets::maxFileBytes || hasTooManyTags (bytes))
            return damaged;

        const auto text = juce::MemoryInputStream (bytes, false).readEntireStreamAsString();
        if (hasMarkupThatHangsTheParser (text))
            return damaged;
        xml = juce::XmlDocument::parse (text);
        return xml == nullptr ? damaged : juce::Result::ok();
    }

    bool isReservedByWindows (const juce::String& storedName)
    {
        // Windows takes these as devices whatever follows the first dot.
        const auto base = storedName.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
        if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
            return true;
        // Only COM1 to COM9 and LPT1 to LPT9 are caught: "com3.txt" becomes "COM3" and is refused,
        // while "COM0" and "COM10" pass.
        return base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT"))
               && base.getLastCharacter() >= '1' && base.getLastCharacter() <= '9';
    }

    bool hasLetterOrDigit (const juce::String& text)
    {
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            if (juce::CharacterFunctions::isLetterOrDigit (*c))
                return true;
        return false;
    }

    juce::String withoutControlCharacters (const juce::String& text)
    {
        juce::String kept;
        for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
            if (*c >= 0x20 && *c != 0x7f)
                kept += *c;
        return kept;
    }
} // namespace

UserPresets::UserPresets (juce::String name, int version) : pluginName (std::move (name)), formatVersion (version) {}

juce::File UserPresets::getFolder() const
{
    return userDataFolder().getChildFile (pluginName).getChildFile ("Presets");
}

juce::StringArray UserPresets::getNames() const
{
    juce::StringArray names;
    // Not recursive, and only files with the preset extension, so a temporary ".saving" file left
    // behind by write is never listed.
    for (const auto& file : getFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
        names.add (file.getFileNameWithoutExtension());
    names.sortNatural();
    return names;
}

juce::File UserPresets::getFile (const juce::String& name) const
{
    // The same legal-name mapping as storedNameFor, so a listed name, already legal, leads back to
    // its own file.
    return getFolder().getChildFile (juce::File::createLegalFileName (name) + fileExtension);
}

// Windows refuses control characters in file names; the trim keeps the listed name the one typed.
juce::String UserPresets::storedNameFor (const juce::String& name)
{
    return juce::File::createLegalFileName (withoutControlCharacters (name)).trim();
}

juce::Result UserPresets::checkStoredName (const juce::String& storedName)
{
    if (! hasLetterOrDigit (storedName))
        return juce::Result::fail ("A preset name needs a letter or a digit.");
    if (isReservedByWindows (storedName))
        return juce::Result::fail (quoted (storedName) + " is a name Windows keeps for itself.");
    return juce::Result::ok();
}

juce::Result UserPresets::read (const juce::String& name, FactoryPreset::Values& values) const
{
    std::unique_ptr<juce::XmlElement> xml;
    if (const auto parsed = parse (getFile (name), name, xml); parsed.failed())
        return parsed;

    if (! xml->hasTagName (StateManager::parameterTreeType))
        return juce::Result::fail (quoted (name) + " is not a " + pluginName + " preset.");
    // A file without the attribute reads as version 0 and is accepted.
    if (xml->getIntAttribute (formatVersionAttribute) > formatVersion)
        return juce::Result::fail (quoted (name) + " comes from a newer version of " + pluginName + ".");

    FactoryPreset::Values read;
    for (const auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        // Bypass is never taken from a preset, and a child without an id or a value is skipped
        // rather than failing the whole file.
        if (id.isEmpty() || id == ParameterFactory::bypassId || ! child->hasAttribute ("value"))
            continue;

        // NaN or infinity would poison the audio; such a child counts as missing.
        const auto value = static_cast<float> (child->getDoubleAttribute ("value"));
        if (std::isfinite (value))
            read.emplace_back (id, value);
    }
    // The caller's values are replaced only here, so any failure above leaves them as they were.
    values = std::move (read);
    return juce::Result::ok();
}

juce::Result UserPresets::write (const juce::String& storedName, juce::XmlElement& preset) const
{
    const auto failure = [&storedName] (const juce::String& why)
    { return juce::Result::fail ("Could not save " + quoted (storedName) + ": " + why + "."); };

    const auto folder = getFolder();
    if (const auto created = folder.createDirectory(); created.failed())
        return failure ("the preset folder cannot be made (" + created.getErrorMessage().toLowerCase() + ")");

    // Sets the attribute on the caller's element, so the element keeps it after the call.
    preset.setAttribute (formatVersionAttribute, formatVersion);
    const auto text = preset.toString();
    const auto target = getFile (storedName);

    // Hidden and with another extension, so a file left by a crash is never listed as a preset.
    const juce::TemporaryFile temporary (target.withFileExtension ("saving"), juce::TemporaryFile::useHiddenFile);
    {
        // Scoped so the stream is closed before the file's size is checked and the file is moved.
        juce::FileOutputStream out (temporary.getFile());
        if (out.failedToOpen())
            return failure (out.getStatus().getErrorMessage().toLowerCase());
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();
        if (out.getStatus().failed())
            return failure (out.getStatus().getErrorMessage().toLowerCase());
    }
    // A short write sets no error, so the size is what tells.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (text.getNumBytesAsUTF8()))
        return failure ("the disk took only part of it");
    // Only a fully written file takes the target's place; on any earlier failure the old preset
    // stays untouched.
    if (! temporary.getFile().replaceFileIn (target))
        return failure ("the file in its place cannot be replaced");
    return juce::Result::ok();
}
} // namespace kelm::core
