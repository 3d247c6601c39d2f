// The listing beside the shared FBX fixtures (EXPECTED.tsv): one row a file, each row its
// columns by name ("file", "version", "nodes", "meshes" ...), as text.
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kit_test
{

using ListedRow = std::map<std::string, std::string>;

// The rows of the files whose version (the "version" column) passes keep.
inline std::vector<ListedRow> ListedFixtures(const std::function<bool(int version)>& keep)
{
    std::ifstream in(std::string(KESTROVA_FIXTURES) + "/EXPECTED.tsv");
    std::vector<std::string> columns;
    std::vector<ListedRow> rows;
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (columns.empty())
        {
            columns = cells;
            continue;
        }
        ListedRow row;
        for (size_t i = 0; i < cells.size() && i < columns.size(); ++i)
            row[columns[i]] = cells[i];
        if (keep(std::atoi(row["version"].c_str())))
            rows.push_back(row);
    }
    return rows;
}

// The column's number; 0 when the row has none.
inline int ListedNumber(const ListedRow& row, const char* column)
{
    const auto found = row.find(column);
    return found == row.end() ? 0 : std::atoi(found->second.c_str());
}

} // namespace kit_test
