"""The six big digits of the 24-hour layout, which a count shows too, read back from the canvas's
cells (as page_kit's cells() gives them): each field from its lit cells on rows 10 to 16."""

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
