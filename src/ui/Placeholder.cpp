// Qt shell of Quillmap.
