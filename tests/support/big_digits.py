"""The six big digits of the 24-hour layout, which a count shows too, read back from the canvas's
cells (as page_kit's cells() gives them): each field from its lit cells on rows 10 to 16, and how
they look: in which colour, or dark while a run-out timer's flash is."""

from canvas_faces import colour_digit

# The ten digits as they are drawn, '#' for a lit cell, written out by hand.
DIGIT_SHAPES = {
    "0": ["##########", "##      ##", "##      ##", "##      ##", "##      ##", "##      ##",
          "##########"],
    "1": ["        ##"] * 7,
    "2": ["##########", "        ##", "        ##", "##########", "##        ", "##        ",
          "##########"],
    "3": ["##########", "        ##", "        ##", "##########", "        ##", "        ##",
          "##########"],
    "4": ["##      ##", "##      ##", "##      ##", "##########", "        ##", "        ##",
          "        ##"],
    "5": ["##########", "##        ", "##        ", "##########", "        ##", "        ##",
          "##########"],
    "6": ["##########", "##        ", "##        ", "##########", "##      ##", "##      ##",
          "##########"],
    "7": ["##########", "##      ##", "##      ##", "        ##", "        ##", "        ##",
          "        ##"],
    "8": ["##########", "##      ##", "##      ##", "##########", "##      ##", "##      ##",
          "##########"],
    "9": ["##########", "##      ##", "##      ##", "##########", "        ##", "        ##",
          "##########"],
}
FIELD_COLUMNS = [2, 14, 30, 42, 58, 70]


def six_digits(cells):
    """The digits as "HH:MM:SS", '?' for a field that holds no digit's shape."""
    text = ""
    for index, left in enumerate(FIELD_COLUMNS):
        if index in (2, 4):
            text += ":"
        shape = ["".join("#" if cells[(row - 1) * 80 + column - 1][0] != -1 else " "
                         for column in range(left, left + 10))
                 for row in range(10, 17)]
        text += next((digit for digit, drawn in DIGIT_SHAPES.items() if drawn == shape), "?")
    return text


# The big colons' upper and lower dots, (row, column), which stand whatever the digits do.
COLON_CELLS = [(11, 26), (15, 26), (11, 54), (15, 54)]


def digits_look(cells):
    """The digits and the colours of their lit cells as one text, "00:00:03 b" for light cyan;
    "dark" when none of their cells is lit and the colons are, "blank" when not even those."""
    colours = {colour_digit(cells[(row - 1) * 80 + column - 1][0])
               for row in range(10, 17) for left in FIELD_COLUMNS
               for column in range(left, left + 10)} - {"."}
    if colours:
        return f"{six_digits(cells)} {''.join(sorted(colours))}"
    colons = all(cells[(row - 1) * 80 + column - 1][0] != -1 for row, column in COLON_CELLS)
    return "dark" if colons else "blank"
