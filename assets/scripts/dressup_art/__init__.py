"""The dress-up drawings, one module per category (see dressup.py)."""
