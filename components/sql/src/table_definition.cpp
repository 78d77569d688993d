/*
 * Turns a parsed CREATE TABLE into a table record with the automatic indexes its keys need, and
 * estimates how wide a column's values are from its declared type. build_table gathers column
 * constraints first and table constraints second, reducing the keys to lists of column positions.
 * From these it settles whether the primary key is the rowid itself, and then makes an index for
 * the other keys in the order they were collected. The State passed in supplies the ordinals: the
 * table draws its own before its indexes do.
 */
#include "hv/sql/table_definition.hpp"

#include <algorithm>
#include <set>

#include "hv/base/ascii.hpp"
#include "hv/base/try.hpp"
#include "hv/base/utf8.hpp"

namespace hv::sql {

namespace {

// One entry of a key specification: a column position, its COLLATE name as written
// and its direction.
struct KeyPart {
    // Indexes CreateTable::columns and Table::columns alike, since build_table fills the second in
    // the order of the first.
    std::size_t column;
    // Empty means the column's own collation. A name is not checked until build_table resolves it.
    std::optional<std::string> collation;
    bool desc = false;
};

struct KeySpec {
    std::vector<KeyPart> parts;
    bool primary = false;
};

SqlError fail(std::string message) { return SqlError(std::move(message)); }

Result<Collation> collation_named(const std::string& name)
{
    auto c = Collation::parse(name);
    if (!c)
        return std::unexpected(fail("no such collation sequence: " + name));
    return *c;
}

// The first column of that name (ASCII case-insensitive).
Result<std::size_t> column_named(const CreateTable& statement, const std::string& name)
{
    for (std::size_t p = 0; p < statement.columns.size(); ++p) {
        if (ascii::equal_ignoring_case(statement.columns[p].name, name))
            return p;
    }
    return std::unexpected(fail("no such column: " + name));
}

// Keeps the order of the key as written and stops at the first unknown column. Collation names
// pass through unchecked.
Result<std::vector<KeyPart>> resolve(const CreateTable& statement, const std::vector<IndexedColumn>& columns)
{
    std::vector<KeyPart> parts;
    for (const IndexedColumn& c : columns)
        parts.push_back(KeyPart { HV_TRY(column_named(statement, c.name)), c.collation, c.desc });
    return parts;
}

SqlError more_than_one_key(const CreateTable& statement)
{
    return fail("table \"" + statement.name + "\" has more than one primary key");
}

} // namespace

Result<TableDefinition> build_table(State& state, const CreateTable& statement, std::string sql)
{
    TableDefinition out;
    Table& table = out.table;

    // 1. At least one column.
    if (statement.columns.empty())
        return std::unexpected(fail("a table needs at least one column"));

    // 2. The columns, with their column constraints.
    std::optional<KeySpec> primary;
    bool autoincrement = false;
    // Set by a column constraint alone. So a INTEGER PRIMARY KEY DESC does not alias the rowid,
    // while the table constraint PRIMARY KEY (a DESC) on an INTEGER column leaves this false and
    // does.
    bool column_pk_desc = false;
    std::vector<KeySpec> uniques;
    std::vector<std::size_t> constraint_order; // index into uniques, or npos for the primary key
    // The largest size_t, which no index into uniques reaches. For a UNIQUE, b PRIMARY KEY, UNIQUE
    // (c) the order reads 0, primary_entry, 1.
    constexpr std::size_t primary_entry = static_cast<std::size_t>(-1);
    std::set<std::string> seen;
    for (std::size_t p = 0; p < statement.columns.size(); ++p) {
        const ColumnDef& def = statement.columns[p];
        if (!seen.insert(name_key(def.name)).second)
            return std::unexpected(fail("duplicate column name: " + def.name));
        if (def.generated)
            return std::unexpected(fail("generated columns are not supported by this engine"));
        Collation collation = def.collation ? HV_TRY(collation_named(*def.collation)) : Collation(Collation::Binary);
        if (def.primary_key) {
            if (primary)
                return std::unexpected(more_than_one_key(statement));
            primary = KeySpec { { KeyPart { p, std::nullopt, *def.primary_key } }, true };
            autoincrement = def.autoincrement;
            column_pk_desc = column_pk_desc || *def.primary_key;
            constraint_order.push_back(primary_entry);
        }
        if (def.unique) {
            uniques.push_back(KeySpec { { KeyPart { p, std::nullopt, false } }, false });
            constraint_order.push_back(uniques.size() - 1);
        }
        table.checks.insert(table.checks.end(), def.checks.begin(), def.checks.end());
        if (def.references) {
            table.foreign_keys.push_back(ForeignKey { { p }, def.references->table, def.references->columns,
                def.references->on_delete, def.references->on_update });
        }
        table.columns.push_back(Column { def.name, def.decl_type, Affinity::from_type(def.decl_type), def.not_null,
            def.default_value, collation, false });
    }

    // 3. The table constraints, in order.
    for (const TableConstraint& constraint : statement.constraints) {
        if (auto* pk = std::get_if<TableConstraint::PrimaryKey>(&constraint.value)) {
            if (primary)
                return std::unexpected(more_than_one_key(statement));
            primary = KeySpec { HV_TRY(resolve(statement, pk->columns)), true };
            autoincrement = pk->autoincrement;
            constraint_order.push_back(primary_entry);
        } else if (auto* unique = std::get_if<TableConstraint::Unique>(&constraint.value)) {
            uniques.push_back(KeySpec { HV_TRY(resolve(statement, unique->columns)), false });
            constraint_order.push_back(uniques.size() - 1);
        } else if (auto* check = std::get_if<TableConstraint::Check>(&constraint.value)) {
            table.checks.push_back(check->text);
        } else if (auto* fk = std::get_if<TableConstraint::ForeignKey>(&constraint.value)) {
            ForeignKey key { {}, fk->references.table, fk->references.columns, fk->references.on_delete, fk->references.on_update };
            for (const std::string& name : fk->columns)
                key.columns.push_back(HV_TRY(column_named(statement, name)));
            // An empty parent list passes, because the clause may name the parent table without
            // columns.
            if (!key.parent_columns.empty() && key.parent_columns.size() != key.columns.size())
                return std::unexpected(fail("number of columns in foreign key does not match the number of columns in the referenced table"));
            table.foreign_keys.push_back(std::move(key));
        }
    }

    // 4. WITHOUT ROWID needs a primary key and refuses AUTOINCREMENT.
    if (statement.without_rowid) {
        if (!primary)
            return std::unexpected(fail("PRIMARY KEY missing on table " + statement.name));
        if (autoincrement)
            return std::unexpected(fail("AUTOINCREMENT not allowed on WITHOUT ROWID tables"));
    }

    // 5-6. The primary key's order, its columns marked (NOT NULL without a rowid).
    if (primary) {
        for (const KeyPart& part : primary->parts) {
            // A COLLATE inside the key wins over the column's own collation. pk_order and
            // primary_key grow together, so entry i of both describes the same key part.
            Collation c = part.collation ? HV_TRY(collation_named(*part.collation)) : table.columns[part.column].collation;
            table.pk_order.emplace_back(c, part.desc);
            table.primary_key.push_back(part.column);
            table.columns[part.column].primary_key = true;
            if (statement.without_rowid)
                table.columns[part.column].not_null = true;
        }
    }

    // 7. An INTEGER PRIMARY KEY aliases the rowid.
    if (primary && !statement.without_rowid && primary->parts.size() == 1
        && ascii::equal_ignoring_case(table.columns[primary->parts[0].column].decl_type, "INTEGER") && !column_pk_desc)
        table.ipk = primary->parts[0].column;
    else if (autoincrement && !statement.without_rowid)
        return std::unexpected(fail("AUTOINCREMENT is only allowed on an INTEGER PRIMARY KEY"));
    // An AUTOINCREMENT that gets this far has an ipk: step 4 refused it without a rowid, and the
    // branch above refuses it on other keys.
    table.autoincrement = table.ipk.has_value() && autoincrement;

    // 8. The table's ordinal and identity.
    table.ordinal = state.take_ordinal();
    table.name = statement.name;
    table.sql = std::move(sql);
    table.temp = statement.temp;
    table.without_rowid = statement.without_rowid;

    // 9. One index per key constraint, except the rowid's own key.
    std::size_t made = 0;
    for (std::size_t entry : constraint_order) {
        // Skipped before made is advanced, so the numbering has no gap: on table t, a INTEGER
        // PRIMARY KEY, b UNIQUE gives b the name sqlite_autoindex_t_1. A WITHOUT ROWID table has
        // no ipk, so its primary key does get an index entry.
        if (entry == primary_entry && table.ipk)
            continue;
        const KeySpec& spec = entry == primary_entry ? *primary : uniques[entry];
        Index index;
        index.name = "sqlite_autoindex_" + statement.name + "_" + std::to_string(++made);
        index.table = name_key(statement.name);
        for (const KeyPart& part : spec.parts) {
            Collation c = part.collation ? HV_TRY(collation_named(*part.collation)) : table.columns[part.column].collation;
            index.columns.push_back(IndexColumn { part.column, c, part.desc });
        }
        index.unique = true;
        index.origin = spec.primary ? IndexOrigin::PrimaryKey : IndexOrigin::Unique;
        index.ordinal = state.take_ordinal();
        out.indexes.push_back(std::move(index));
    }
    return out;
}

// Returns a relative width from 1 to 255, n / 4 + 1 for a declared length n. VARCHAR(40) gives 11,
// TEXT without a length gives 5, and INTEGER gives 1.
std::uint8_t size_estimate(std::string_view declared_type)
{
    // 1-2. Blank types and types of other affinities than TEXT and BLOB are narrow.
    bool blank = true;
    utf8::for_each(declared_type, [&](char32_t c, std::size_t) {
        if (!utf8::is_white_space(c))
            blank = false;
    });
    // Blankness is tested on its own because SQLite's affinity rules give a missing type BLOB
    // affinity, which would otherwise lead to 5 below.
    Affinity affinity = Affinity::from_type(declared_type);
    if (blank || (affinity != Affinity::Text && affinity != Affinity::Blob))
        return 1;

    // 3. The length follows "char", or "blob" directly followed by "(".
    std::string lower = ascii::to_lower(declared_type);
    std::size_t start;
    // Searching from behind the word finds the length in longer names as well: CHARACTER(70)
    // leaves "acter(70)", hence 70 / 4 + 1 = 18.
    if (auto at = lower.find("char"); at != std::string::npos) {
        start = at + 4;
    } else if (auto blob = lower.find("blob"); blob != std::string::npos) {
        start = blob + 4;
        std::size_t after = start;
        while (after < lower.size() && ascii::is_space(lower[after]))
            ++after;
        // BLOB (100) goes on to its digits and gives 26, while a bare BLOB gets the same 5 as
        // TEXT.
        if (after >= lower.size() || lower[after] != '(')
            return 5;
    } else {
        return 5;
    }

    // 4-6. The first run of digits from there, scaled.
    std::size_t digit = start;
    while (digit < lower.size() && !ascii::is_digit(lower[digit]))
        ++digit;
    // A char type without a length, such as VARCHAR, ends here.
    if (digit >= lower.size())
        return 1;
    // 64 bits leave room for one more digit after a value that passed the 32-bit check, so n
    // cannot wrap before it is tested. A length above 4294967295 counts as narrow.
    std::uint64_t n = 0;
    for (std::size_t i = digit; i < lower.size() && ascii::is_digit(lower[i]); ++i) {
        n = n * 10 + static_cast<std::uint64_t>(lower[i] - '0');
        if (n > 0xFFFFFFFFu)
            return 1;
    }
    // The cap has to come before the cast: 1020 / 4 + 1 is 256, which would become 0 in eight
    // bits.
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(n / 4 + 1, 255));
}

} // namespace hv::sql
