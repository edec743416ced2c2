"""Golden faces (tests/data/faces/*.txt) against the cells read from the canvas.

A face file holds 30 lines of the characters as they show, a line "--- colours ---", and 30
lines of one hex digit per cell for its colour ('.' for a blank cell). The canvas gives shapes,
not characters; a GlyphBook learns which shape stands for which character from the faces as they
are checked, and holds every shape to the same character from then on and every character to
one shape. The block and the box lines must have the shapes written out here by hand.
"""

from page_kit import PALETTE

ROWS = 30
COLUMNS = 80
BLANK = "0" * 32
BLOCK = "█"
ACROSS = "─"
UPRIGHT = "│"
CORNERS = "┌┐└┘"


def read_face(path):
    """The characters and the colours of a face file, each as 30 rows of 80."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    separator = lines.index("--- colours ---")
    characters = [line.ljust(COLUMNS) for line in lines[:separator]]
    colours = [line.ljust(COLUMNS, ".") for line in lines[separator + 1:separator + 1 + ROWS]]
    assert len(characters) == ROWS and len(colours) == ROWS, path
    return characters, colours


def with_row(face, row, characters, colours):
    """A face with one row (counted from 1) written anew."""
    face_characters, face_colours = (list(part) for part in face)
    face_characters[row - 1] = characters.ljust(COLUMNS)
    face_colours[row - 1] = colours.ljust(COLUMNS, ".")
    return face_characters, face_colours


def with_row_start(face, row, characters, colours):
    """A face with the start of one row (counted from 1) written anew, and the rest of it as it
    was."""
    face_characters, face_colours = (list(part) for part in face)
    face_characters[row - 1] = characters + face_characters[row - 1][len(characters):]
    face_colours[row - 1] = colours + face_colours[row - 1][len(colours):]
    return face_characters, face_colours


def blank_face():
    return [" " * COLUMNS] * ROWS, ["." * COLUMNS] * ROWS


def shape_rows(shape):
    return [int(shape[i:i + 2], 16) for i in range(0, 32, 2)]


class GlyphBook:
    def __init__(self):
        self.shape_of = {}
        self.character_of = {}

    def _box_problem(self, character, rows):
        """What is wrong with the shape of a block or box character, by the rules of lines that
        meet their neighbours; None when it is right or the character is no such one."""
        if character == BLOCK:
            return None if rows == [0xFF] * 16 else "not a full block"
        if character == ACROSS:
            ok = set(rows) <= {0, 0xFF} and 0xFF in rows and 0 in rows
            return None if ok else "not a line across the whole cell"
        if character == UPRIGHT:
            ok = len(set(rows)) == 1 and rows[0] not in (0, 0xFF)
            return None if ok else "not a line down the whole cell"
        if character in CORNERS:
            if ACROSS not in self.shape_of or UPRIGHT not in self.shape_of:
                return None  # checked once the lines are known; see check_face
            across = [r for r, bits in enumerate(shape_rows(self.shape_of[ACROSS])) if bits]
            upright = shape_rows(self.shape_of[UPRIGHT])[0]
            highest = 1 << (upright.bit_length() - 1)
            lowest = upright & -upright
            to_right = (highest << 1) - 1  # from the upright line to the right edge
            to_left = 0xFF & ~(lowest - 1)  # from the left edge to the upright line
            reach = to_right if character in "┌└" else to_left
            downwards = character in "┌┐"
            expected = []
            for r in range(16):
                bits = reach if r in across else 0
                if (downwards and r >= min(across)) or (not downwards and r <= max(across)):
                    bits |= upright
                expected.append(bits)
            return None if rows == expected else "not the corner where its two lines meet"
        return None

    def check(self, character, shape):
        """None when the shape may be the character's; else what is wrong."""
        if character == " ":
            return None if shape == BLANK else "a blank cell with something drawn in it"
        if shape == BLANK:
            return "nothing drawn"
        problem = self._box_problem(character, shape_rows(shape))
        if problem:
            return problem
        known = self.shape_of.get(character)
        if known is not None and known != shape:
            return "another shape than this character has elsewhere"
        other = self.character_of.get(shape)
        if other is not None and other != character:
            return f"the shape of {other!r}"
        self.shape_of[character] = shape
        self.character_of[shape] = character
        return None

    def copy(self):
        trial = GlyphBook()
        trial.shape_of = dict(self.shape_of)
        trial.character_of = dict(self.character_of)
        return trial

    def name(self, shape):
        if shape == BLANK:
            return " "
        return self.character_of.get(shape, "?")


def colour_digit(ink):
    if ink == -1:
        return "."
    if ink == -2:
        return "*"  # more than one colour in one cell
    number = PALETTE.get(ink)
    return "?" if number is None else "0123456789abcdef"[number]


def face_differences(cells, face, book, rows=range(1, ROWS + 1)):
    """An empty text when the canvas shows the face (in the rows given, counted from 1); else the
    rows that differ, expected and seen, with what is wrong with each cell. Only a face that
    matches whole teaches the book its shapes: a picture caught half drawn teaches nothing."""
    characters, colours = face
    trial = book.copy()
    problems = []
    # The corners are judged against the lines, which come after them in reading order.
    cells_checked = [(row - 1) * COLUMNS + column for row in rows for column in range(COLUMNS)]
    order = sorted(cells_checked, key=lambda i: characters[i // COLUMNS][i % COLUMNS] in CORNERS)
    for index in order:
        row, column = divmod(index, COLUMNS)
        ink, shape = cells[index]
        character = characters[row][column]
        problem = trial.check(character, shape)
        wanted = colours[row][column]
        if not problem and colour_digit(ink) != wanted:
            problem = f"colour {colour_digit(ink)} instead of {wanted}"
        if problem:
            problems.append((row, column, f"({row + 1}, {column + 1}) {character!r}: {problem}"))
    if not problems:
        book.shape_of, book.character_of = trial.shape_of, trial.character_of
        return ""
    report = []
    for row in sorted({row for row, _, _ in problems}):
        seen = "".join(trial.name(cells[row * COLUMNS + c][1]) for c in range(COLUMNS))
        seen_colours = "".join(colour_digit(cells[row * COLUMNS + c][0]) for c in range(COLUMNS))
        report.append(f"row {row + 1} expected |{characters[row]}|\n"
                      f"           seen     |{seen}|\n"
                      f"    colours expected |{colours[row]}|\n"
                      f"            seen     |{seen_colours}|")
    report += [text for _, _, text in sorted(problems)[:12]]
    return "\n".join(report) + "\n"
