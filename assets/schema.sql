-- The weather log. Qyb.db and the project-file template QybMb.db are both made from this.
-- Dates are stored as yyyy-MM-dd text, so date() gives them back unchanged.

CREATE TABLE ProjectInfo (
    ProjectID    INTEGER PRIMARY KEY,
    ProjectNo    TEXT,
    ProjectName  TEXT,
    ProjectPlace TEXT
);

CREATE TABLE WeatherRecord (
    WeatherID   INTEGER PRIMARY KEY,
    ProjectID   INTEGER,
    WeatherDate DATE,
    Am          INTEGER,
    Pm          INTEGER
);

-- Month, year and day lookups of one project scan only that project's days in date order.
CREATE INDEX WeatherRecord_Project_Date ON WeatherRecord (ProjectID, WeatherDate);
