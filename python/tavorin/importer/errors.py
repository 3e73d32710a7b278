"""What the importer refuses."""


class InputError(Exception):
    """A table or description that cannot be imported; the message names the file and line."""
