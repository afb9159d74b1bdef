/*
 * Builds the benchmark inputs in memory as XML text. Each Make function drives one XmlWriter
 * through nested open, leaf and close calls and returns the text with its record count. MakeOfSize
 * calls such a function with 0 and 1000 records to learn how many fit a byte target, then once
 * more for the result. Nothing depends on time or unseeded randomness, so repeated calls in one
 * build give identical bytes.
 */
#include "documents.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace zevxmlul::bench {

namespace {

using Attributes = std::vector<std::pair<const char*, std::string>>;

// Writes elements one after the other; the generated texts need no escaping.
class XmlWriter {
public:
    // The line break after the declaration is written in both layouts; endLine adds breaks only
    // when indenting.
    explicit XmlWriter(Layout layout) : m_indented(layout == Layout::Indented) {
        m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    }

    // Indents before raising the depth, so the start tag stands at its parent's child level and
    // lines up with the end tag that close writes. Each open needs a close with the same name,
    // since the writer keeps no stack to check against.
    void open(const char* name, const Attributes& attributes = {}) {
        startTag(name, attributes);
        m_out += '>';
        endLine();
        ++m_depth;
    }
    void leaf(const char* name, const std::string& text, const Attributes& attributes = {}) {
        startTag(name, attributes);
        m_out += '>';
        m_out += text;
        m_out += "</";
        m_out += name;
        m_out += '>';
        endLine();
    }
    // The depth drops first: after one open at depth 0, close returns to 0 and writes the end tag
    // without leading spaces.
    void close(const char* name) {
        --m_depth;
        indent();
        m_out += "</";
        m_out += name;
        m_out += '>';
        endLine();
    }
    // Call last and once, because the text is moved out. An indented document already ends in a
    // line break; a compact one gets its only trailing break here.
    std::string take() {
        if (!m_indented) m_out += '\n';
        return std::move(m_out);
    }

private:
    void startTag(const char* name, const Attributes& attributes) {
        indent();
        m_out += '<';
        m_out += name;
        for (const auto& [attribute, value] : attributes) {
            m_out += ' ';
            m_out += attribute;
            m_out += "=\"";
            m_out += value;
            m_out += '"';
        }
    }
    void indent() {
        if (m_indented) m_out.append(static_cast<std::size_t>(m_depth) * 2, ' ');
    }
    void endLine() {
        if (m_indented) m_out += '\n';
    }

    std::string m_out;
    bool m_indented;
    int m_depth = 0;
};

// The format must consume exactly one std::size_t. Results over 63 characters would be cut off by
// snprintf, so keep new formats short.
std::string Numbered(const char* format, std::size_t i) {
    char text[64];
    std::snprintf(text, sizeof text, format, i);
    return text;
}

// Indexed with i % 10 in MakePrintList, so the table and that divisor must change together.
const char* const kFileTypes[] = {"pdf", "ps",  "pcl", "tif", "jpg",
                                  "png", "txt", "xps", "afp", "ipds"};

}  // namespace

const char* LayoutName(Layout layout) { return layout == Layout::Compact ? "compact" : "indented"; }

// Padding to seven digits keeps identifiers equally long up to 9,999,999: record 5 gives
// DEV0000005.
std::string DeviceId(std::size_t i) { return Numbered("DEV%07zu", i); }
std::string InternalName(std::size_t i) { return Numbered("DEST%07zu", i); }

Document MakeDeviceList(std::size_t devices, Layout layout) {
    XmlWriter xml(layout);
    xml.open("DEVICES");
    for (std::size_t i = 0; i < devices; ++i) {
        xml.open("DEVICE", {{"deviceType", "printer"}});
        xml.leaf("DEVICEID", DeviceId(i));
        xml.leaf("NAME", Numbered("Printer %zu", i));
        xml.close("DEVICE");
    }
    xml.close("DEVICES");
    return {xml.take(), devices};
}

// Records 0, 3, 6 and so on are scanners, the rest printers. SETTINGSID also occurs nested under
// SUBMENU, and STATUS occurs both as a service's text leaf and as a device's container, so a
// lookup must respect the level and not just the name.
Document MakeDirectory(std::size_t devices, Layout layout) {
    XmlWriter xml(layout);
    xml.open("DEVICES");
    for (std::size_t i = 0; i < devices; ++i) {
        xml.open("DEVICE", {{"deviceType", i % 3 == 0 ? "scanner" : "printer"}});
        xml.leaf("DEVICEID", DeviceId(i));
        xml.leaf("NAME", Numbered("Printer %zu, second floor", i));
        xml.open("SETTINGSLIST");
        xml.open("SETTINGS");
        xml.leaf("SETTINGSID", "duplex");
        xml.leaf("ACTION", "set-duplex");
        xml.close("SETTINGS");
        xml.open("SETTINGS");
        xml.leaf("SETTINGSID", "tray");
        xml.open("SUBMENU");
        xml.open("SETTINGS");
        xml.leaf("SETTINGSID", "tray-1");
        xml.leaf("ACTION", "select-tray-1");
        xml.close("SETTINGS");
        xml.close("SUBMENU");
        xml.close("SETTINGS");
        xml.close("SETTINGSLIST");
        xml.open("SERVICELIST");
        xml.open("SERVICE");
        xml.leaf("SERVICEID", Numbered("print-%zu", i));
        xml.leaf("ACTION", "print");
        xml.close("SERVICE");
        xml.open("SERVICE");
        xml.leaf("SERVICEID", Numbered("scan-%zu", i));
        xml.leaf("ACTION", "scan");
        xml.leaf("STATUS", "up");
        xml.close("SERVICE");
        xml.close("SERVICELIST");
        xml.open("STATUS");
        xml.leaf("ACTION", "reset");
        xml.close("STATUS");
        xml.close("DEVICE");
    }
    xml.close("DEVICES");
    return {xml.take(), devices};
}

Document MakePrintList(std::size_t files, Layout layout) {
    std::vector<std::size_t> sequence(files);
    std::iota(sequence.begin(), sequence.end(), std::size_t{1});
    // The fixed seed makes the compact and indented lists of one length carry the same order.
    std::mt19937 random(20240601);
    std::shuffle(sequence.begin(), sequence.end(), random);

    XmlWriter xml(layout);
    xml.open("printlist");
    xml.open("parameters");
    xml.leaf("parameter", "2", {{"name", "copies"}});
    xml.open("parameter", {{"name", "finishing"}});
    xml.leaf("flag", "staple");
    xml.leaf("flag", "punch");
    xml.close("parameter");
    xml.close("parameters");
    xml.open("files");
    for (std::size_t i = 0; i < files; ++i)
        xml.leaf("file", Numbered("/var/spool/jobs/%07zu.dat", i),
                 {{"sequence", std::to_string(sequence[i])}, {"type", kFileTypes[i % 10]}});
    xml.close("files");
    xml.close("printlist");
    return {xml.take(), files};
}

Document MakeProfiles(std::size_t profiles, Layout layout) {
    XmlWriter xml(layout);
    xml.open("MASTER.DESTINATION.XML.FILE");
    for (std::size_t i = 0; i < profiles; ++i) {
        // The element name differs for every record, so a profile is identified by its
        // InternalName child rather than by a common tag.
        const std::string element = Numbered("Copy_To-Folder_%zu", i);
        xml.open(element.c_str());
        xml.leaf("Description.all", Numbered("Copies jobs to folder %zu", i));
        xml.leaf("ProfileVersion", "2.1");
        xml.leaf("InternalName", InternalName(i));
        xml.leaf("PathRegistryKey", Numbered("Software\\Destinations\\Folder%zu", i));
        xml.leaf("AccessMethod", "file");
        xml.leaf("Category", "folder");
        xml.leaf("SupportFileTypes", "pdf;tif;jpg");
        xml.close(element.c_str());
    }
    xml.close("MASTER.DESTINATION.XML.FILE");
    return {xml.take(), profiles};
}

Document MakeOfSize(Maker maker, std::size_t targetBytes, Layout layout) {
    // A sample gives the fixed part and the mean size of one record.
    constexpr std::size_t kSample = 1000;
    // Both measurements use the compact form whatever layout is asked for, so the two layouts get
    // the same number of records and the indented file is simply larger.
    const std::size_t fixed = maker(0, Layout::Compact).bytes.size();
    const std::size_t sample = maker(kSample, Layout::Compact).bytes.size();
    const double perRecord = static_cast<double>(sample - fixed) / kSample;
    // The test keeps the unsigned subtraction from wrapping when the target is smaller than the
    // fixed part.
    const double room = targetBytes > fixed ? static_cast<double>(targetBytes - fixed) : 0.0;
    // Rounds down, but never below one record. With a fixed part of 100 bytes and a sample of
    // 200,100, a record averages 200 bytes, so a target of 10,100 gives 50 records.
    const auto records = std::max<std::size_t>(1, static_cast<std::size_t>(room / perRecord));
    return maker(records, layout);
}

}  // namespace zevxmlul::bench
